// What the program says of a look at the terrain file: the status line's
// text, the word the command line prints before it, and which switch is
// offered. The dialog and the command line both take their words from here,
// so that they never disagree.
#pragma once

#include "target_file.h"

#include <string>
#include <string_view>

struct TargetStatus {
    std::string Caption;   // the status line, short enough for its label
    std::string_view Word; // one fixed word that a script can match
    bool Restore = false;  // the switch to the default data is offered
    bool Install = false;  // the switch to the new data is offered
};

// The status of what a look found. Only a switch that the look saw nothing
// in the way of is offered; where neither is, the caption names the cause.
TargetStatus StatusOf(const TargetLook& look);

// The status after a switch, from the look that followed it. Where the
// switch wrote nothing, the file's data set is as it was, and the caption
// names the cause the switch met instead of repeating the look's.
TargetStatus StatusAfterSwitch(const TargetLook& after, const SwitchOutcome& outcome);

// The status while a switch has waited a while for the terrain file's drive:
// neither switch is offered until it ends. It has no word, as the command
// line waits for its switch to end.
TargetStatus StatusOfStalledSwitch();
