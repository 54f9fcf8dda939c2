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

// Where a backslash is the system's separator, no name holds one, and a path
// keeps its own as they are, as every reader of a Windows path takes them.
bool BackslashIsSeparator() { return os::DirectorySeparator() == '\\'; }

// The length of the UTF-8 sequence at the start of bytes, or 0 where it is
// none: a stray or missing continuation byte, an overlong form, a surrogate,
// or beyond U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view bytes) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t next = 2; next < length; ++next) {
        if (byte(next) < 0x80 || byte(next) > 0xBF) {
            return 0;
        }
    }
    return length;
}

void AppendHexEscape(std::string& text, unsigned char byte) {
    constexpr std::string_view digits = "0123456789abcdef";
    text += "\\x";
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
}

// The path as the line's last field, which a script reads as UTF-8 text up
// to the line's end: a control character is written as \n, \t, \r or \xNN
// (U+0080 to U+009F as the \xNN of their two bytes), a byte that is not
// UTF-8 as \xNN, and, where it can be a name's own, a backslash as \\.
// Anything else is as it is.
std::string EscapedPath(std::string_view path) {
    std::string escaped;
    while (!path.empty()) {
        const auto byte = static_cast<unsigned char>(path.front());
        std::size_t length = 1;
        if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\t') {
            escaped += "\\t";
        } else if (byte == '\r') {
            escaped += "\\r";
        } else if (byte == '\\') {
            escaped += BackslashIsSeparator() ? "\\" : "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendHexEscape(escaped, byte);
        } else if (byte < 0x80) {
            escaped += path.front();
        } else if ((length = Utf8SequenceLength(path)) == 0) {
            length = 1;
            AppendHexEscape(escaped, byte);
        } else if (byte == 0xC2 && static_cast<unsigned char>(path[1]) < 0xA0) {
            AppendHexEscape(escaped, byte);
            AppendHexEscape(escaped, static_cast<unsigned char>(path[1]));
        } else {
            escaped += path.substr(0, length);
        }
        path.remove_prefix(length);
    }
    return escaped;
}

// The word, the status line's text and the file's path, apart by tabs, so
// that a script can take each whole: the text and the path hold spaces.
std::string ResultLine(const TargetStatus& status, const TargetLook& look,
                       const TargetLocation& location) {
    return std::string(status.Word) + '\t' + status.Caption + '\t' +
           EscapedPath(ShownPath(look, location)) + '\n';
}

// Each answer that looks at the file has looks of its own: storage that
// stops answering holds up their thread, not the answer; and an option that
// looks at nothing starts no thread.
CommandAnswer StatusAnswer(const TargetLocation& location) {
    TimedLook looks;
    const TargetLook look = looks.LookAt(location);
    const TargetStatus status = StatusOf(look);
    return {ResultLine(status, look, location), "", status.ExitStatus};
}

// As the dialog's button does: only where it is offered, and the status
// read back after it. A file that holds the data set already is left as it
// is, which is what was asked for.
CommandAnswer SwitchAnswer(const TargetLocation& location, const PatchTable& table,
                           TargetState wanted) {
    TimedLook looks;
    const TargetLook before = looks.LookAt(location);
    const TargetStatus offered = StatusOf(before);
    if (before.State == wanted ||
        !(wanted == TargetState::New ? offered.Install : offered.Restore)) {
        const TargetStatus status = StatusWithoutSwitch(before, wanted);
        return {ResultLine(status, before, location), "", status.ExitStatus};
    }
    const SwitchOutcome outcome = SwitchTarget(location, table);
    const TargetLook after = looks.LookAt(location);
    const TargetStatus status = StatusAfterSwitch(after, outcome);
    return {ResultLine(status, after, location), "", status.ExitStatus};
}

// What the program does, its options and what it prints, the same wherever
// it stands: the file it found and what that holds are --status's answer.
// Lines of 79 characters at most, in the form help2man makes a manual page
// of.
CommandAnswer HelpAnswer() {
    const std::string escapes =
        BackslashIsSeparator()
            ? "  are written escaped, as \\n, \\t and \\xNN; its backslashes are its folders'\n"
              "  separators, as they are.\n"
            : "  and bytes that are not UTF-8 are written escaped, as \\n, \\t and \\xNN,\n"
              "  and a backslash as \\\\.\n";
    std::string text(kUsage);
    text += "Switches the Orlestan terrain data in a host application's terrain file\n"
            "between the host's default data and a new data set: in a small dialog or,\n"
            "with one option, without a window.\n"
            "\n"
            "It works on " +
            TargetRelativePath() +
            " below the folder that holds the program,\n"
            "its names spelt in any mix of capitals, and on no other file: copy the\n"
            "program into the host's install folder, beside its terrains folder.\n"
            "\n"
            "Options:\n"
            "  --status     print what the terrain file holds\n"
            "  --install    switch the file to the new data, where the dialog would offer\n"
            "               it, and print what the file then holds\n"
            "  --restore    switch the file to the default data, likewise\n"
            "  --help       print this help\n"
            "  --version    print the program's name and version\n"
            "Without an option, the program opens its dialog.\n"
            "\n"
            "Output:\n"
            "  One line of three fields apart by tabs: a word, the status line's text and\n"
            "  the terrain file's path, the last field. In the path, control characters\n" +
            escapes +
            "\n"
            "Words:\n"
            "  default          the host's default data\n"
            "  new              the new data set\n"
            "  mixed            a switch was interrupted: --install or --restore\n"
            "                   completes it\n"
            "  no-file          no terrain file below the program's folder\n"
            "  unreadable       the terrain file cannot be read now\n"
            "  not-recognised   a file of neither data set, which is left alone\n"
            "  cannot-write     no switch can write the file now: the text says why\n"
            "  failed           the switch failed part way: run it again\n"
            "\n"
            "Exit status:\n"
            "  0   success: the file holds the data set asked for (--install,\n"
            "      --restore), or can be switched (--status); --help, --version\n"
            "  1   the answer could not be written; without an option, no display\n"
            "  2   an option the program does not take, or more than one\n"
            "  3   no terrain file below the program's folder\n"
            "  4   the terrain file cannot be read now\n"
            "  5   the terrain file is not recognised\n"
            "  6   no switch can write the file now (--status), or none could\n"
            "  7   a switch failed part way\n"
            "\n"
            "The user guide, USER-GUIDE.txt, comes with the program in its release\n"
            "archive.\n";
    if (os::RunsUnderWine()) {
        text += "\n"
                "Under Wine, as now, only the Windows programs of this Wine prefix count as\n"
                "holding the terrain file: a Linux program that has it open does not, and\n"
                "a switch goes ahead all the same. The Linux program, vantrel, sees every\n"
                "program that holds the file.\n";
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
    switch (command) {
    case Command::Status:
        return StatusAnswer(location);
    case Command::Install:
        return SwitchAnswer(location, NewData, TargetState::New);
    case Command::Restore:
        return SwitchAnswer(location, DefaultData, TargetState::Default);
    case Command::Help:
        return HelpAnswer();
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
