// Files the user may read but not write, or not even read. Run as `nobody`
// so that the permissions bind when the tests run as root.
#include "target_file.h"

#include "child_process.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class PermissionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::permissions(folder.Path(), fs::perms(0755));
        original = MakeTerrainFile(Terrain(), NewData, kTerrainFileSize, 11);
    }
    fs::path Terrain() const { return folder.Path() / "qtv7eur.lcf"; }

    TempFolder folder;
    Bytes original;
};

} // namespace

TEST_F(PermissionsTest, ReadOnlyFileIsProbedButNeverWritten) {
    fs::permissions(Terrain(), fs::perms(0444));
    const std::string path = Utf8(Terrain());
    const int outcome = RunUnprivileged([&] {
        const bool installed = ProbeInstalled(path);
        const WriteResult result = WriteTable(path, DefaultData);
        return (installed ? 10 : 0) + static_cast<int>(result);
    });
    EXPECT_EQ(outcome, 10 + static_cast<int>(WriteResult::CouldNotOpen));
    EXPECT_EQ(ReadFileBytes(Terrain()), original);
}

TEST_F(PermissionsTest, UnreadableFileCountsAsDefaultAndIsNotWritten) {
    fs::permissions(Terrain(), fs::perms::none);
    const std::string path = Utf8(Terrain());
    const int outcome = RunUnprivileged([&] {
        const bool installed = ProbeInstalled(path);
        const WriteResult result = WriteTable(path, DefaultData);
        return (installed ? 10 : 0) + static_cast<int>(result);
    });
    EXPECT_EQ(outcome, static_cast<int>(WriteResult::CouldNotOpen));
    fs::permissions(Terrain(), fs::perms(0644));
    EXPECT_EQ(ReadFileBytes(Terrain()), original);
}
