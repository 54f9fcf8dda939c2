// What the program does on its own system before anything else; the build
// picks the file (app/linux/, app/windows/). Each answers an option
// (command_line.h) where its system has the program's output, without a
// window; on Windows the search for DLLs is narrowed to System32 already, as
// the program is loaded, before any of its code runs. The exit code when the
// program ends there, nothing when the dialog is to run.
#pragma once

#include <optional>

std::optional<int> SystemStart(int argc, char* argv[]);
