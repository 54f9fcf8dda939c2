// How Windows itself decides which file the program reaches and whether it
// may write it: names without regard to case, files another program holds
// open, and files marked read-only.
#include "target_file.h"

#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace fs = std::filesystem;

namespace {

class FileAccessTest : public ::testing::Test {
protected:
    // Writes a terrain file holding the new data at relativePath.
    fs::path MakeTerrain(const fs::path& relativePath) {
        const fs::path path = folder.Path() / relativePath;
        original = MakeTerrainFile(path, NewData, kTerrainFileSize, 17);
        return path;
    }
    std::string TargetPath() const { return Utf8(folder.Path()) + "\\" + TargetRelativePath(); }

    TempFolder folder;
    Bytes original;
};

// The file held open by another program, the way CreateFileW opens it.
HANDLE HoldOpen(const fs::path& path, DWORD access, DWORD shareMode) {
    return CreateFileW(path.c_str(), access, shareMode, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

TEST_F(FileAccessTest, FindsTheTerrainFileWhateverItsCase) {
    for (const char* spelling : {"TERRAINS\\QTV7EUR.LCF", "Terrains\\Qtv7Eur.lcf"}) {
        SCOPED_TRACE(spelling);
        const fs::path onDisk = MakeTerrain(spelling);
        EXPECT_TRUE(ProbeInstalled(TargetPath()));
        ASSERT_EQ(WriteTable(TargetPath(), DefaultData), WriteResult::Written);
        EXPECT_TRUE(HoldsTable(ReadFileBytes(onDisk), DefaultData));
        fs::remove_all(onDisk.parent_path());
    }
}

TEST_F(FileAccessTest, AFileAnotherProgramHoldsOpenIsNotWritten) {
    struct Case {
        const char* what;
        DWORD access;
        DWORD sharing;
        bool probed; // the new data it holds shows
    };
    const Case cases[] = {
        {"held without sharing: not even probed", GENERIC_READ | GENERIC_WRITE, 0, false},
        {"shared only for reading: probed", GENERIC_READ, FILE_SHARE_READ, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path terrain = MakeTerrain(TargetRelativePath());
        const HANDLE held = HoldOpen(terrain, c.access, c.sharing);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const bool installed = ProbeInstalled(TargetPath());
        const WriteResult result = WriteTable(TargetPath(), DefaultData);
        CloseHandle(held);

        EXPECT_EQ(installed, c.probed);
        EXPECT_EQ(result, WriteResult::CouldNotOpen);
        EXPECT_EQ(ReadFileBytes(terrain), original);
    }
}

TEST_F(FileAccessTest, AReadOnlyFileIsProbedButNotWritten) {
    const fs::path terrain = MakeTerrain(TargetRelativePath());
    ASSERT_TRUE(SetFileAttributesW(terrain.c_str(), FILE_ATTRIBUTE_READONLY));
    const HANDLE writable = HoldOpen(terrain, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (writable != INVALID_HANDLE_VALUE) {
        CloseHandle(writable);
        SetFileAttributesW(terrain.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system writes read-only files (Wine does when run by root)";
    }
    const bool installed = ProbeInstalled(TargetPath());
    const WriteResult result = WriteTable(TargetPath(), DefaultData);
    SetFileAttributesW(terrain.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_TRUE(installed);
    EXPECT_EQ(result, WriteResult::CouldNotOpen);
    EXPECT_EQ(ReadFileBytes(terrain), original);
}
