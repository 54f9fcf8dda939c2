// The program finds its own folder however and from wherever it is started.
#include "child_process.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(ResolveElsewhere, FindsTheProgramsOwnFolderFromAnotherWorkingDirectory) {
    TempFolder folder;
    const fs::path programDir = folder.Path() / "Host install \xC5\x81\xC3\xB3"
                                                "d\xC5\xBA";
    fs::create_directories(programDir);
    const fs::path program = programDir / "print_target_path";
    fs::copy_file(VANTREL_PRINT_TARGET_PATH, program);

    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    const ProgramOutput output = RunProgram(Utf8(program), Utf8(elsewhere));

    ASSERT_EQ(output.exitCode, 0);
    const std::string dir = Utf8(programDir) + "/";
    EXPECT_EQ(output.standardOutput, dir + "\n" + dir + "terrains/qtv7eur.lcf\n");
}
