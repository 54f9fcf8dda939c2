// The options are parsed exactly, one at most; a success that could not be
// printed is none; anything else is answered with the usage line.
#include "command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Command Parsed(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "vantrel");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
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
