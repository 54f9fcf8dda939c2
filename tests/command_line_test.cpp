// The options are parsed exactly, one at most; a success that could not be
// printed is none; anything else is answered with the usage line. The line's
// last field is the path, escaped so that nothing in it can break the line;
// and the help is the same wherever the program stands, listing every
// option, word and exit status, as the README's table has them.
#include "command_line.h"
#include "os.h"
#include "target_status.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

Command Parsed(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "vantrel");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// The README's table.
const std::map<std::string, int, std::less<>> kExitStatusOfWord = {
    {"default", 0},        {"new", 0},          {"mixed", 0},  {"no-file", 3}, {"unreadable", 4},
    {"not-recognised", 5}, {"cannot-write", 6}, {"failed", 7},
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Whether text has a line of its own for term: indented, then the term,
// then what it means.
bool HasEntry(const std::string& text, const std::string& term) {
    for (const std::string& line : Lines(text)) {
        const std::string start = "  " + term + "  ";
        if (line.starts_with(start) && line.find_first_not_of(' ', start.size()) != line.npos) {
            return true;
        }
    }
    return false;
}

// The fields of a line, apart by tabs.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (const char character : line) {
        if (character == '\t') {
            fields.emplace_back();
        } else {
            fields.back() += character;
        }
    }
    return fields;
}

} // namespace

TEST(CommandLine, TakesOneOptionAtMostSpeltExactly) {
    EXPECT_EQ(Parsed({}), Command::Dialog);
    EXPECT_EQ(ParseCommandLine(0, nullptr), Command::Dialog);
    EXPECT_EQ(Parsed({"--status"}), Command::Status);
    EXPECT_EQ(Parsed({"--install"}), Command::Install);
    EXPECT_EQ(Parsed({"--restore"}), Command::Restore);
    EXPECT_EQ(Parsed({"--help"}), Command::Help);
    EXPECT_EQ(Parsed({"--version"}), Command::Version);
    for (const std::vector<const char*>& refused :
         std::vector<std::vector<const char*>>{{"-h"},
                                               {"--bogus"},
                                               {""},
                                               {"--Install"},
                                               {"--install="},
                                               {"terrains/qtv7eur.lcf"},
                                               {"--install", "--restore"},
                                               {"--status", "--install"},
                                               {"--help", "--help"}}) {
        EXPECT_EQ(Parsed(refused), Command::Usage) << refused.front();
    }
}

TEST(CommandLine, ASuccessThatCouldNotBePrintedIsNone) {
    EXPECT_EQ(ExitStatusOnceWritten({"", "", 0}, true), 0);
    EXPECT_EQ(ExitStatusOnceWritten({"", "", 0}, false), 1);
    EXPECT_EQ(ExitStatusOnceWritten({"", "", 6}, false), 6);
}

TEST(CommandLine, AnythingElseAnswersWithTheUsageLineAlone) {
    const CommandAnswer answer = Answer(Command::Usage, TargetLocation{});
    EXPECT_EQ(answer.ExitStatus, 2);
    EXPECT_TRUE(answer.Output.empty());
    EXPECT_EQ(answer.Errors.rfind("Usage: ", 0), 0U) << answer.Errors;
    EXPECT_EQ(answer.Errors.find('\n'), answer.Errors.size() - 1) << answer.Errors;
}

// The same text from any folder and whatever is there: what the program
// finds is --status's to tell. Each option, word and exit status has a line
// of its own, and none is wider than a terminal of 80 columns leaves.
TEST(CommandLine, HelpIsTheSameWhereverTheProgramStands) {
    TempFolder host("vantrel-help-host");
    const std::string folder = Utf8(host.Path()) + os::DirectorySeparator();
    MakeTerrainFile(PathFromUtf8(folder + TargetRelativePath()), NewData, kTerrainFileSize, 3);
    const CommandAnswer found = Answer(Command::Help, TargetLocationIn(folder));
    const std::string elsewhere = folder + "elsewhere" + os::DirectorySeparator();
    for (const TargetLocation& location : {TargetLocation{}, TargetLocationIn(elsewhere)}) {
        EXPECT_EQ(Answer(Command::Help, location).Output, found.Output) << location.ProgramDir;
    }
    EXPECT_EQ(found.ExitStatus, 0);
    EXPECT_TRUE(found.Errors.empty());
    EXPECT_EQ(found.Output.find(Utf8(host.Path().filename())), std::string::npos)
        << "names the folder: " << found.Output;
    EXPECT_EQ(found.Output.find("NEW"), std::string::npos)
        << "tells what the file holds: " << found.Output;

    const std::vector<std::string> lines = Lines(found.Output);
    EXPECT_EQ(lines.front() + '\n', Answer(Command::Usage, {}).Errors);
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 79U) << line;
    }
    for (const char* option : {"--status", "--install", "--restore", "--help", "--version"}) {
        EXPECT_TRUE(HasEntry(found.Output, option)) << option << " in:\n" << found.Output;
    }
    for (const auto& [word, status] : kExitStatusOfWord) {
        EXPECT_TRUE(HasEntry(found.Output, word)) << word << " in:\n" << found.Output;
    }
    for (int status = 0; status <= 7; ++status) {
        EXPECT_TRUE(HasEntry(found.Output, std::to_string(status))) << status << " in:\n"
                                                                    << found.Output;
    }
    EXPECT_EQ(found.Output.find("in any case"), std::string::npos) << found.Output;
}

// The path stays the last field of one line, whatever its folders' names
// hold: a control character is written as an escape, as is a byte that is
// not UTF-8, and so a backslash, where it can be part of a name.
TEST(CommandLine, ThePathIsEscapedSoThatItCannotBreakTheLine) {
    const bool backslashSeparates = os::DirectorySeparator() == '\\';
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"plain name", "plain name"},
        {"new\nline", "new\\nline"},
        {"a\ttab", "a\\ttab"},
        {"return\r", "return\\r"},
        {std::string("nul\x01"
                     "bell\x07"
                     "escape\x1b"
                     "delete\x7f"),
         "nul\\x01bell\\x07escape\\x1bdelete\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae"},
        {"latin1 caf\xe9", "latin1 caf\\xe9"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"stray \x80", "stray \\x80"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
        {"next line \xc2\x85", "next line \\xc2\\x85"},
        {"no break \xc2\xa0", "no break \xc2\xa0"},
        {"back\\slash", backslashSeparates ? "back\\slash" : "back\\\\slash"},
        {"escape \\n itself", backslashSeparates ? "escape \\n itself" : "escape \\\\n itself"},
    };
    TempFolder host("vantrel-escape");
    const std::string base = Utf8(host.Path()) + os::DirectorySeparator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string folder = base + c.name + os::DirectorySeparator();
        const CommandAnswer answer = Answer(Command::Status, TargetLocationIn(folder));
        ASSERT_FALSE(answer.Output.empty());
        EXPECT_EQ(answer.Output.find('\n'), answer.Output.size() - 1) << answer.Output;
        const std::vector<std::string> fields =
            Fields(answer.Output.substr(0, answer.Output.size() - 1));
        ASSERT_EQ(fields.size(), 3U) << answer.Output;
        // The temporary folder's own name holds none of these.
        EXPECT_EQ(fields[2], base + c.shown + os::DirectorySeparator() + TargetRelativePath());
    }
}
