// The program's options, the same on every system: with none the dialog
// runs; with one, the program answers without a window and needs no display.
// An answer is the text for standard output and for standard error and the
// exit status, which each system's start (system_start.h) writes where its
// system has them. What a line says of the file, and the exit status, is the
// dialog's own status (core/target_status.h), from the same look and the same
// switch.
#pragma once

#include "target_file.h"
#include "target_status.h"

#include <optional>
#include <string>

enum class Command {
    Dialog,  // no argument at all
    Status,  // --status
    Install, // --install
    Restore, // --restore
    Help,    // --help
    Version, // --version
    Usage,   // anything else, two options among it
};

struct CommandAnswer {
    std::string Output; // for standard output, in lines that end with '\n'
    std::string Errors; // for standard error, likewise
    int ExitStatus = exit_status::Success;
};

// One option at most, spelt exactly.
Command ParseCommandLine(int argc, const char* const argv[]);

// The answer to a command other than Dialog, for the terrain file at
// location. A switch writes only where the dialog would offer it. Each look
// is the dialog's timed one: on storage that does not answer, the answer
// says so once the look's time is up.
CommandAnswer Answer(Command command, const TargetLocation& location);

// The answer for the command line the program was started with, at the
// program's own terrain file; none where the dialog is to run.
std::optional<CommandAnswer> AnswerCommandLine(int argc, const char* const argv[]);

// The answer's exit status, once its text has been written or not: a
// success that could not say so is none.
int ExitStatusOnceWritten(const CommandAnswer& answer, bool written);
