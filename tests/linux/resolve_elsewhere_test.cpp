// Where the program cannot learn its own folder exactly, it touches no file
// at all: least of all the working directory's, which may belong to another
// installation. (That it finds its folder from elsewhere is in the file
// access suite.)
#include "forked.h"
#include "target_file.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/limits.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What switch_from_own_folder prints when there is no target: no path, the
// switch refused, the default data shown by the probe, and a status that
// claims no file either way.
std::string NoTargetOutput() {
    return "\n" + std::to_string(static_cast<int>(WriteResult::CouldNotOpen)) +
           "\n0\nCannot tell this program's folder\n";
}

// A working directory holding a terrain file of the default data, as the
// folder of another installation would.
class OtherInstallation {
public:
    explicit OtherInstallation(const fs::path& folder)
        : terrain_(folder / TargetRelativePath()),
          bytes_(MakeTerrainFile(terrain_, DefaultData, kTerrainFileSize, 5)) {}
    bool Untouched() const { return ReadFileBytes(terrain_) == bytes_; }

private:
    fs::path terrain_;
    Bytes bytes_;
};

constexpr int kCannotHideProc = 77;

} // namespace

TEST(ResolveElsewhere, WithoutProcTheProgramTouchesNoFile) {
    TempFolder folder;
    const fs::path program = folder.Path() / "host" / "switch_from_own_folder";
    fs::create_directories(program.parent_path());
    fs::copy_file(VANTREL_SWITCH_FROM_OWN_FOLDER, program);
    const OtherInstallation own(program.parent_path());
    const fs::path elsewhere = folder.Path() / "elsewhere";
    const OtherInstallation other(elsewhere);

    // In a mount namespace of its own, with an empty file system over /proc.
    const ProgramOutput output = RunProgram(program, elsewhere, [] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
            _exit(kCannotHideProc);
        }
    });
    if (output.exitCode == kCannotHideProc) {
        GTEST_SKIP() << "hiding /proc needs a mount namespace, which this user may not make";
    }

    ASSERT_EQ(output.exitCode, 0);
    EXPECT_EQ(output.standardOutput, NoTargetOutput());
    EXPECT_TRUE(other.Untouched());
    EXPECT_TRUE(own.Untouched());
}

// A folder too long for the kernel to give the program's own name back,
// reached through a link that makes the path short enough to start it by.
TEST(ResolveElsewhere, FromAFolderLongerThanPathMaxTheProgramTouchesNoFile) {
    TempFolder folder;
    const std::string component(200, 'd');
    std::vector<int> levels{open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    std::string reachedByLink;
    const int depth = PATH_MAX / static_cast<int>(component.size()) + 2;
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(mkdirat(levels.back(), component.c_str(), 0755), 0);
        levels.push_back(
            openat(levels.back(), component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(levels.back(), 0);
        if (level > depth / 2) {
            reachedByLink += "/" + component;
        }
    }
    // A link stands for the first half of the path.
    std::string half = Utf8(folder.Path());
    for (int level = 0; level <= depth / 2; ++level) {
        half += "/" + component;
    }
    ASSERT_EQ(symlinkat(half.c_str(), levels.front(), "half"), 0);

    // The program and another installation's terrain file in the deepest folder.
    const Bytes program = ReadFileBytes(VANTREL_SWITCH_FROM_OWN_FOLDER);
    const int copy =
        openat(levels.back(), "switch_from_own_folder", O_WRONLY | O_CREAT | O_CLOEXEC, 0755);
    ASSERT_GE(copy, 0);
    ASSERT_EQ(write(copy, program.data(), program.size()), static_cast<ssize_t>(program.size()));
    ASSERT_EQ(close(copy), 0);
    const fs::path shortName = folder.Path() / "half" / reachedByLink.substr(1);
    ASSERT_LT(Utf8(shortName).size(), static_cast<std::size_t>(PATH_MAX));
    const fs::path elsewhere = folder.Path() / "elsewhere";
    const OtherInstallation other(elsewhere);

    const ProgramOutput output = RunProgram(shortName / "switch_from_own_folder", elsewhere);

    EXPECT_EQ(output.exitCode, 0);
    EXPECT_EQ(output.standardOutput, NoTargetOutput());
    EXPECT_TRUE(other.Untouched());

    // Remove the deep folders one level at a time: their full names are too
    // long to be removed by name.
    ASSERT_EQ(unlinkat(levels.back(), "switch_from_own_folder", 0), 0);
    for (std::size_t level = levels.size() - 1; level > 0; --level) {
        close(levels[level]);
        ASSERT_EQ(unlinkat(levels[level - 1], component.c_str(), AT_REMOVEDIR), 0);
    }
    close(levels.front());
}
