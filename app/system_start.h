// What the program does on its own system before anything else; the build
// picks the file (app/linux/, app/windows/). Linux answers --version and
// --help on standard output, before any display is opened; on Windows the
// search for DLLs is narrowed to System32 already, as the program is loaded,
// before any of its code runs. The exit code when the program ends there,
// nothing when the dialog is to run.
#pragma once

#include <optional>

std::optional<int> SystemStart(int argc, char* argv[]);
