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

TEST_F(PermissionsTest, AFileTheUserMayNotWriteIsNeverWritten) {
    struct Case {
        const char* what;
        fs::perms mode;
        bool installed; // the new data it holds shows
    };
    const Case cases[] = {
        {"read-only: probed", fs::perms(0444), true},
        {"unreadable: counts as default", fs::perms::none, false},
    };
    const std::string path = Utf8(Terrain());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions(Terrain(), c.mode);
        const int outcome = RunUnprivileged([&] {
            const bool installed = ProbeInstalled(path);
            const WriteResult result = WriteTable(path, DefaultData);
            return (installed ? 10 : 0) + static_cast<int>(result);
        });
        EXPECT_EQ(outcome, (c.installed ? 10 : 0) + static_cast<int>(WriteResult::CouldNotOpen));
        fs::permissions(Terrain(), fs::perms(0644));
        EXPECT_EQ(ReadFileBytes(Terrain()), original);
    }
}
