// Pieces of a Linux test run in a forked child: as the user `nobody`, so that
// file permissions bind even when the tests run as root, or as another
// program, prepared in the child before it starts.
#pragma once

#include "child_process.h"

#include <filesystem>
#include <functional>

// Runs body in a forked child that has dropped to the user `nobody` when this
// process is root; gives body's return value (0 to 255), or -1 when the child
// did not exit normally.
int RunUnprivileged(const std::function<int()>& body);

// RunProgram, with prepare run in the child first, before it changes folder.
ProgramOutput RunProgram(const std::filesystem::path& program,
                         const std::filesystem::path& workingDirectory,
                         const std::function<void()>& prepare);
