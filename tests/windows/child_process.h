// Starting another program from a chosen working directory and collecting
// what it prints, for tests of how a program finds its own folder.
#pragma once

#include <filesystem>
#include <string>

struct ProgramOutput {
    int exitCode = -1; // -1 when the program could not be started
    std::string standardOutput;
};

// Starts program with no arguments in workingDirectory and waits for it.
ProgramOutput RunProgram(const std::filesystem::path& program,
                         const std::filesystem::path& workingDirectory);
