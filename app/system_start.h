// What the program does on its own system before anything else; the build
// picks the file (app/linux/, app/windows/). Linux answers --version and
// --help on standard output, before any display is opened; Windows narrows
// the search for DLLs to System32. The exit code when the program ends there,
// nothing when the dialog is to run.
#pragma once

#include <optional>

std::optional<int> SystemStart(int argc, char* argv[]);
