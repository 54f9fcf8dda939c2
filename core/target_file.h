// The terrain file beside the program: where it is, which data set it
// holds, and writing a data set into it in place. Paths are UTF-8 text.
#pragma once

#include "os.h"
#include "patch_tables.h"

#include <string>
#include <string_view>

struct TargetLocation {
    std::string ProgramDir;   // the program's folder, with its trailing delimiter
    std::string RelativePath; // the file's name below ProgramDir: TargetRelativePath()
    std::string TargetPath;   // ProgramDir followed by RelativePath, as the user is told it
};
// When the program cannot learn its own folder exactly, ProgramDir and
// TargetPath are empty: there is no terrain file, and nothing is opened
// anywhere. The functions below open the file by the folder and the name
// below it, so that the names below the folder are told apart from the
// folder's own: their case may differ on disk, and run as root the file
// must not lie outside the folder.

// "terrains" and "qtv7eur.lcf" joined by this system's directory separator.
std::string TargetRelativePath();

// The leading part of fileName up to and including its last character that
// is one of delimiters; empty when it has none.
std::string_view ProgramDirOf(std::string_view fileName, std::string_view delimiters);

// The file relativePath below programDir (with its trailing delimiter).
TargetLocation TargetLocationIn(const std::string& programDir,
                                const std::string& relativePath = TargetRelativePath());

// The terrain file below the folder of the executable named ownName; none
// (no folder, no path) unless ownName is absolute, as a relative name would be
// completed from the working folder, whose file is another installation's or
// a decoy's.
TargetLocation TargetLocationOf(std::string_view ownName);

// Finds the terrain file below the folder of the running executable, as the
// operating system names it. Does not check that the file exists.
TargetLocation ResolveTargetPath();

// True when the file holds the new data set, judged by the probe row (row 0)
// alone. No path, a path that is not a regular file, and a file that cannot
// be opened or read there give false.
bool ProbeInstalled(const TargetLocation& target);

// What one look at the file shows it to hold, for the status line.
enum class TargetState {
    Default,          // every table position holds the default data's byte
    New,              // every table position holds the new data's byte
    Mixed,            // bytes of both data sets, as an interrupted switch leaves them: either
                      // switch completes a whole data set
    NoFile,           // nothing at the path, or something that is not a regular file
    OneFolderTooDeep, // no file at the path, but the folder above the program's holds
                      // one where the program would look: the program was left in a
                      // folder of its own inside the host's
    FolderUnknown,    // the program cannot tell its own folder, so it knows no path at all
    LinkedOut,        // run as root on Linux: the file, or its folder, is a link that leads
                      // out of the program's folder, which is not followed
    Unreadable,       // a regular file that cannot be opened or read now: its permissions,
                      // or another program's sharing mode or lease
    NotAnswering,     // the storage did not answer the look in time
    Unrecognised,     // too short to hold every table position, or one holds a byte of
                      // neither data set: no switch would write it
};

// Why a switch would write nothing now, as the checks that a switch makes
// tell, none of which changes anything: the causes for which the system
// refuses an update. None where nothing known stands in the way, and after
// a switch that wrote nothing, where it met no cause it could name.
using SwitchBlock = os::UpdateRefusal;

struct TargetLook {
    TargetState State = TargetState::NoFile;
    // Where State is Default, New or Mixed: what keeps a switch from writing.
    SwitchBlock Block = SwitchBlock::None;
    // The name of the regular file that the look read, in the case its
    // folder and its own name have on the disk, for naming it to the user;
    // empty where it opened none.
    std::string Found = {};
};

// Opens the file for reading only, once, and reads its length and the 137
// table positions from that one open, then makes the checks of a switch on
// that open. Unlike ProbeInstalled it tells every case apart, and what it
// calls Default, New or Mixed with no Block a switch would write.
//
// Copies of the program take turns (os::Turn): each look, probe and switch
// first waits for another copy's to end, a second at most, and so finds
// what a switch left, never the other copy itself in the way. A copy that
// keeps its turn longer is stuck in it: the look finds the file Unreadable,
// and a switch writes nothing.
TargetLook LookAtTarget(const TargetLocation& target);

enum class WriteResult {
    Written,      // all 137 bytes written and the file closed cleanly
    CouldNotOpen, // no path, missing, not a regular file, not writable, out of reach, or in use:
                  // nothing written
    TooShort,     // the file has no byte at the highest offset: nothing written
    ForeignData,  // a table position holds a byte of neither data set, or cannot be read:
                  // nothing written
    WriteFailed,  // a write, sync or close failed part way
};

// Writes the 137 bytes of table into the file in place, holding the file as
// its only user from the open to the close (where the system lets it, others'
// opens wait meanwhile). Nothing is written unless each of the 137 positions
// holds the byte of one data set or the other: a mix of the two is switched
// either way, a file of any other bytes never. The probe byte goes last,
// after everything else is synced to the device, and is synced itself before
// the file is let go. A failure, a kill or a power cut before the probe byte
// is written leaves the file reading as the state it started from. A failure
// after it, of the last sync or of letting the file go, is WriteFailed while
// the file already reads as switched, as it is: the rest was on the device
// before the probe byte was written, so a power cut then leaves the file, at
// worst, reading as it did before, and the same switch completes it.
WriteResult WriteTable(const TargetLocation& target, const PatchTable& table);

// What a switch did, and where it wrote nothing for a cause it met, that
// cause (otherwise None).
struct SwitchOutcome {
    WriteResult Result = WriteResult::CouldNotOpen;
    SwitchBlock Block = SwitchBlock::None;
    TargetState Wanted = TargetState::Default; // the data set it was to write: Default or New
};

// WriteTable, telling the cause when the file could not be opened for it.
SwitchOutcome SwitchTarget(const TargetLocation& target, const PatchTable& table);
