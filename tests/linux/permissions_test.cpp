// A file the user may not even read, or may not reach, as only Linux makes
// one here (the read-only file is in the file access suite). Run as
// `nobody`, so that the permissions bind when the tests run as root.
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
    const TargetLocation path = TargetAt(terrain);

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

// The look tells the user that a file is there but may not be read, rather
// than that there is none: also where the folder may not be searched, which
// hides whether it is there at all.
TEST(Permissions, ALookTellsAFileTheUserMayNotReachFromNoFile) {
    struct Case {
        const char* what;
        fs::perms file;
        fs::perms folder;
    };
    const Case cases[] = {
        {"a file the user may not read", fs::perms::none, fs::perms(0755)},
        {"a folder the user may not search", fs::perms(0644), fs::perms::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        fs::permissions(folder.Path(), fs::perms(0755));
        const fs::path terrain = folder.Path() / "terrains" / "qtv7eur.lcf";
        const Bytes original = MakeTerrainFile(terrain, NewData, kTerrainFileSize, 12);
        fs::permissions(terrain, c.file);
        fs::permissions(terrain.parent_path(), c.folder);
        const TargetLocation path = TargetAt(terrain);
        const int state =
            RunUnprivileged([&] { return static_cast<int>(LookAtTarget(path).State); });
        fs::permissions(terrain.parent_path(), fs::perms(0755));
        fs::permissions(terrain, fs::perms(0644));
        EXPECT_EQ(state, static_cast<int>(TargetState::Unreadable));
        EXPECT_EQ(ReadFileBytes(terrain), original);
    }
}
