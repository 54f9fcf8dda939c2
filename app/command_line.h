// The program's options, the same on every system: with none the dialog
// runs; with one, the program answers without a window and needs no display.
// An answer is the text for standard output and for standard error and the
// exit status, which each system's start (system_start.h) writes where its
// system has them. What a line says of the file is the dialog's own status
// (ui/target_status.h), from the same look and the same switch.
#pragma once

#include "target_file.h"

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

// The exit statuses, each of one outcome; documented as a table in the
// README and the user guides.
namespace exit_status {
constexpr int Success = 0;       // the file holds what was asked for, or can be switched
constexpr int NotPrinted = 1;    // the answer could not be written, or no display for the dialog
constexpr int UsageError = 2;    // an option the program does not take, or more than one
constexpr int NoTerrainFile = 3; // no terrain file below the program's folder
constexpr int Unreadable = 4;    // the file cannot be read now
constexpr int NotRecognised = 5; // a file of neither data set
constexpr int CannotWrite = 6;   // a switch cannot write the file now, or could not
constexpr int SwitchFailed = 7;  // a switch failed part way
} // namespace exit_status

struct CommandAnswer {
    std::string Output; // for standard output, in lines that end with '\n'
    std::string Errors; // for standard error, likewise
    int ExitStatus = exit_status::Success;
};

// One option at most, spelt exactly.
Command ParseCommandLine(int argc, const char* const argv[]);

// The answer to a command other than Dialog, for the terrain file at
// location. A switch writes only where the dialog would offer it.
CommandAnswer Answer(Command command, const TargetLocation& location);

// The answer for the command line the program was started with, at the
// program's own terrain file; none where the dialog is to run.
std::optional<CommandAnswer> AnswerCommandLine(int argc, const char* const argv[]);

// The answer's exit status, once its text has been written or not: a
// success that could not say so is none.
int ExitStatusOnceWritten(const CommandAnswer& answer, bool written);

// The exit status of --status, or of a switch that is not offered: success
// where the look offers a switch.
int ExitStatusOfLook(const TargetLook& look);

// The exit status of a switch to the data set `wanted` (Default or New) that
// was made, from its outcome and the look that followed it.
int ExitStatusAfterSwitch(TargetState wanted, const TargetLook& after,
                          const SwitchOutcome& outcome);
