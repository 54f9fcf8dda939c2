// The program finds its folder from the name Windows gives its executable,
// whatever that folder is called and wherever the program is started from.
#include "child_process.h"
#include "non_ansi_name.h"
#include "os.h"
#include "target_file.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

} // namespace

TEST(OwnLocation, ExecutableFileNameNamesThisProgramInItsFolder) {
    const std::string name = os::ExecutableFileName();
    EXPECT_TRUE(name.ends_with(std::string("\\") + VANTREL_TEST_PROGRAM_NAME)) << name;
    const std::string_view dir = ProgramDirOf(name, os::PathDelimiters());
    ASSERT_TRUE(dir.ends_with('\\')) << name;
    // Without its trailing delimiter, which the C runtime's stat refuses in a folder's name.
    EXPECT_TRUE(
        fs::equivalent(PathFromUtf8(std::string(dir)).parent_path(), VANTREL_TEST_PROGRAM_DIR))
        << name;
}

TEST(OwnLocation, ACopyInAFolderTheAnsiCodePageCannotSpellFindsItsOwnFolder) {
    TempFolder folder;
    const fs::path programDir = folder.Path() / PathFromUtf8("Host " + kNonAnsiName);
    fs::create_directories(programDir);
    const fs::path program = programDir / "print_target_path.exe";
    fs::copy_file(VANTREL_PRINT_TARGET_PATH, program);
    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directories(elsewhere);

    const ProgramOutput output = RunProgram(program, elsewhere);

    ASSERT_EQ(output.exitCode, 0);
    const std::vector<std::string> lines = LinesOf(output.standardOutput);
    ASSERT_EQ(lines.size(), 2u) << output.standardOutput;
    const std::string& reportedDir = lines[0];
    EXPECT_TRUE(reportedDir.ends_with("\\" + Utf8(programDir.filename()) + "\\")) << reportedDir;
    EXPECT_TRUE(fs::equivalent(PathFromUtf8(reportedDir).parent_path(), programDir)) << reportedDir;
    EXPECT_EQ(lines[1], reportedDir + "terrains\\qtv7eur.lcf");
}
