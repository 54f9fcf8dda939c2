// What the program says of a look at the terrain file: the status line's
// text, the word the command line prints before it, its exit status, and
// which switch is offered. The dialog and the command line both take them
// from here, each decided once for each case, so that they never disagree.
#pragma once

#include "target_file.h"

#include <string>
#include <string_view>

// The exit statuses of the command line, each of one outcome; documented as
// a table in the README and the user guides.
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

struct TargetStatus {
    std::string Caption;                   // the status line, short enough for its label
    std::string_view Word;                 // one fixed word that a script can match
    int ExitStatus = exit_status::Success; // the command line's, of the same case
    bool Restore = false;                  // the switch to the default data is offered
    bool Install = false;                  // the switch to the new data is offered
};

// The status of what a look found. Only a switch that the look saw nothing
// in the way of is offered; where neither is, the caption names the cause.
// Success where a switch is offered.
TargetStatus StatusOf(const TargetLook& look);

// The status where a switch to wanted (Default or New) was asked for and not
// made, as
// the look shows: the file holds that data set already, which is a success
// whatever else the status says, or the look offers no switch to it.
TargetStatus StatusWithoutSwitch(const TargetLook& look, TargetState wanted);

// The status after a switch, from the look that followed it. Where the
// switch wrote nothing, the file's data set is as it was, and the caption
// names the cause the switch met instead of repeating the look's. A success
// where the file holds the data set the switch was to write and it did not
// fail part way.
TargetStatus StatusAfterSwitch(const TargetLook& after, const SwitchOutcome& outcome);

// The status while a switch has waited a while for the terrain file's drive:
// neither switch is offered until it ends. It has no word, as the command
// line waits for its switch to end.
TargetStatus StatusOfStalledSwitch();
