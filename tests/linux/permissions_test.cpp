// A file the user may not even read, as only Linux makes one here (the
// read-only file is in the file access suite). Run as `nobody`, so that the
// permissions bind when the tests run as root.
#include "target_file.h"

#include "forked.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(Permissions, AnUnreadableFileCountsAsDefaultAndIsNeverWritten) {
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms(0755));
    const fs::path terrain = folder.Path() / "qtv7eur.lcf";
    const Bytes original = MakeTerrainFile(terrain, NewData, kTerrainFileSize, 11);
    const std::string path = Utf8(terrain);

    fs::permissions(terrain, fs::perms::none);
    const int outcome = RunUnprivileged([&] {
        const bool installed = ProbeInstalled(path);
        const WriteResult result = WriteTable(path, DefaultData);
        return (installed ? 10 : 0) + static_cast<int>(result);
    });
    fs::permissions(terrain, fs::perms(0644));

    EXPECT_EQ(outcome, static_cast<int>(WriteResult::CouldNotOpen))
        << "10 when probed, plus the switch's result";
    EXPECT_EQ(ReadFileBytes(terrain), original);
}
