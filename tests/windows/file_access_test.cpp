// How Windows itself decides which file the program reaches and whether it
// may write it: names without regard to case, files another program holds
// open, files marked read-only, a switch keeping other writers out while it
// writes, files past the reach of a 32-bit length, and what is no file.
#include "target_file.h"

#include "os.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <cstdint>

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
        {"by another writer that shares everything: probed", GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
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

// Of two copies of the program switching at once only one writes: while an
// update is open, nobody else may open the file for writing, though anybody
// may still read it.
TEST_F(FileAccessTest, AnUpdateInProgressKeepsOtherWritersOut) {
    const fs::path terrain = MakeTerrain(TargetRelativePath());
    os::File updating = os::File::Open(TargetPath(), os::FileAccess::Update);
    ASSERT_TRUE(updating);
    const HANDLE writer = HoldOpen(terrain, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    const bool secondUpdate =
        static_cast<bool>(os::File::Open(TargetPath(), os::FileAccess::Update));
    const bool probed = ProbeInstalled(TargetPath());
    const WriteResult result = WriteTable(TargetPath(), DefaultData);
    if (writer != INVALID_HANDLE_VALUE) {
        CloseHandle(writer);
    }
    EXPECT_TRUE(updating.Close());

    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(secondUpdate);
    EXPECT_TRUE(probed);
    EXPECT_EQ(result, WriteResult::CouldNotOpen);
    EXPECT_EQ(ReadFileBytes(terrain), original);
}

// Sparse files past 2 GiB and past 4 GiB: a 32-bit length would refuse the
// first and wrap the second around to a few bytes.
TEST_F(FileAccessTest, AFileLongerThanA32BitLengthIsPatched) {
    for (const std::int64_t size : {0x80000001LL, 0x100000100LL}) {
        SCOPED_TRACE(size);
        const fs::path terrain = folder.Path() / TargetRelativePath();
        fs::create_directories(terrain.parent_path());
        const HANDLE file = CreateFileW(terrain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD returned = 0;
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER end{};
        end.QuadPart = size;
        const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
        CloseHandle(file);
        ASSERT_TRUE(sized);

        EXPECT_EQ(WriteTable(TargetPath(), NewData), WriteResult::Written);
        EXPECT_TRUE(ProbeInstalled(TargetPath()));
        EXPECT_EQ(fs::file_size(terrain), static_cast<std::uintmax_t>(size));
        EXPECT_EQ(WriteTable(TargetPath(), DefaultData), WriteResult::Written);
        EXPECT_FALSE(ProbeInstalled(TargetPath()));
        fs::remove(terrain);
    }
}

// Only a regular file is read or written: a folder at the terrain path, and a
// device (here NUL, which reads as empty and swallows writes), count as
// missing.
TEST_F(FileAccessTest, WhatIsNotARegularFileCountsAsMissing) {
    fs::create_directories(folder.Path() / TargetRelativePath());
    for (const std::string& path : {TargetPath(), std::string("NUL"), std::string("\\\\.\\NUL")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(os::File::Open(path, os::FileAccess::Read));
        EXPECT_FALSE(os::File::Open(path, os::FileAccess::Update));
        EXPECT_FALSE(ProbeInstalled(path));
        EXPECT_EQ(WriteTable(path, NewData), WriteResult::CouldNotOpen);
    }
}
