// The program finds its folder from the name Windows gives its executable.
// (That it finds it from another working folder, whatever the folder is
// called, is in the file access suite; in a folder past MAX_PATH, in
// long_folder_test.sh.)
#include "os.h"
#include "target_file.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;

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
