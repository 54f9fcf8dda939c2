// Running a piece of a test in a child process: as an unprivileged user, so
// that file permissions bind even when the tests run as root, or as another
// program started from a chosen working directory.
#pragma once

#include <functional>
#include <string>

// Runs body in a forked child that has dropped to the user `nobody` when this
// process is root; gives body's return value (0 to 255), or -1 when the child
// did not exit normally.
int RunUnprivileged(const std::function<int()>& body);

struct ProgramOutput {
    int exitCode = -1;
    std::string standardOutput;
};

// Starts program with no arguments in workingDirectory and waits for it;
// prepare runs in the child first, before it changes folder.
ProgramOutput RunProgram(const std::string& program, const std::string& workingDirectory,
                         const std::function<void()>& prepare = {});
