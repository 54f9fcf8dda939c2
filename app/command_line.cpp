#include "command_line.h"

#include "os.h"
#include "patch_tables.h"
#include "target_status.h"
#include "timed_look.h"

#include <string_view>

namespace {

constexpr std::string_view kUsage = "Usage: " VANTREL_PROGRAM_FILE_NAME
                                    " [--status | --install | --restore | --help | --version]\n";

// The file's name in the case it has on the disk, as the look found it, or
// where the program looks for it when the look opened none there.
std::string ShownPath(const TargetLook& look, const TargetLocation& location) {
    return look.Found.empty() ? location.TargetPath : look.Found;
}

// The word, the status line's text and the file's path, apart by tabs, so
// that a script can take each whole: the text and the path hold spaces.
std::string ResultLine(const TargetStatus& status, const TargetLook& look,
                       const TargetLocation& location) {
    return std::string(status.Word) + '\t' + status.Caption + '\t' + ShownPath(look, location) +
           '\n';
}

CommandAnswer StatusAnswer(const TargetLocation& location, TimedLook& looks) {
    const TargetLook look = looks.LookAt(location.TargetPath);
    const TargetStatus status = StatusOf(look);
    return {ResultLine(status, look, location), "", status.ExitStatus};
}

// As the dialog's button does: only where it is offered, and the status
// read back after it. A file that holds the data set already is left as it
// is, which is what was asked for.
CommandAnswer SwitchAnswer(const TargetLocation& location, TimedLook& looks,
                           const PatchTable& table, TargetState wanted) {
    const TargetLook before = looks.LookAt(location.TargetPath);
    const TargetStatus offered = StatusOf(before);
    if (before.State == wanted ||
        !(wanted == TargetState::New ? offered.Install : offered.Restore)) {
        const TargetStatus status = StatusWithoutSwitch(before, wanted);
        return {ResultLine(status, before, location), "", status.ExitStatus};
    }
    const SwitchOutcome outcome = SwitchTarget(location.TargetPath, table);
    const TargetLook after = looks.LookAt(location.TargetPath);
    const TargetStatus status = StatusAfterSwitch(after, outcome);
    return {ResultLine(status, after, location), "", status.ExitStatus};
}

// The terrain file as found, in its case on the disk, and what it holds, or
// that there is none; and the user guide where it was installed beside the
// program.
CommandAnswer HelpAnswer(const TargetLocation& location, TimedLook& looks) {
    std::string text(kUsage);
    text += "Switches the Orlestan terrain data in a host application's terrain file\n"
            "between the host's default data and a new data set, in a small dialog or,\n"
            "with an option, without a window: --status prints what the file holds,\n"
            "--install and --restore switch it to the new or the default data.\n"
            "It works on " +
            TargetRelativePath() + ", in any case, in the folder that holds the program";
    const TargetLook look = looks.LookAt(location.TargetPath);
    if (location.ProgramDir.empty()) {
        text += ", which it cannot tell: it works on no file.\n";
    } else if (look.State == TargetState::NoFile) {
        text += ",\n  " + location.ProgramDir + ", which holds none.\n";
    } else {
        text +=
            ":\n  " + ShownPath(look, location) + "\n  Status: " + StatusOf(look).Caption + '\n';
    }
    const std::string guideName =
        std::string(VANTREL_TEXTS_FOLDER) + os::DirectorySeparator() + "USER-GUIDE.txt";
    if (!location.ProgramDir.empty() &&
        os::File::Open(location.ProgramDir, guideName, os::FileAccess::Read)) {
        text += "The user guide is " + location.ProgramDir + guideName + ".\n";
    } else {
        text += "The user guide, USER-GUIDE.txt, comes with the program in its release archive.\n";
    }
    return {text, "", exit_status::Success};
}

} // namespace

Command ParseCommandLine(int argc, const char* const argv[]) {
    if (argc <= 1) {
        return Command::Dialog;
    }
    if (argc > 2) {
        return Command::Usage;
    }
    const std::string_view option = argv[1];
    if (option == "--status") {
        return Command::Status;
    }
    if (option == "--install") {
        return Command::Install;
    }
    if (option == "--restore") {
        return Command::Restore;
    }
    if (option == "--help") {
        return Command::Help;
    }
    if (option == "--version") {
        return Command::Version;
    }
    return Command::Usage;
}

CommandAnswer Answer(Command command, const TargetLocation& location) {
    // Storage that stops answering holds up a look's thread, not the answer.
    TimedLook looks;
    switch (command) {
    case Command::Status:
        return StatusAnswer(location, looks);
    case Command::Install:
        return SwitchAnswer(location, looks, NewData, TargetState::New);
    case Command::Restore:
        return SwitchAnswer(location, looks, DefaultData, TargetState::Default);
    case Command::Help:
        return HelpAnswer(location, looks);
    case Command::Version:
        return {VANTREL_NAME_AND_VERSION "\n", "", exit_status::Success};
    case Command::Dialog:
    case Command::Usage:
        break;
    }
    return {"", std::string(kUsage), exit_status::UsageError};
}

std::optional<CommandAnswer> AnswerCommandLine(int argc, const char* const argv[]) {
    const Command command = ParseCommandLine(argc, argv);
    if (command == Command::Dialog) {
        return std::nullopt;
    }
    return Answer(command, ResolveTargetPath());
}

int ExitStatusOnceWritten(const CommandAnswer& answer, bool written) {
    return written || answer.ExitStatus != exit_status::Success ? answer.ExitStatus
                                                                : exit_status::NotPrinted;
}
