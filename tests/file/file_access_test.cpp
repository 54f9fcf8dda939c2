// What both systems promise of the terrain file, run on each under the same
// names: it is found whatever the case of its names; a file another program
// holds, or that is read-only, is never written; an update keeps every other
// writer out; another copy's turn at the file keeps a look and a switch
// out, a second at most; a file past a 32-bit length is patched; what is no regular
// file counts as missing; and the program finds its own folder from
// anywhere. How each system holds, protects or makes these files is in its
// own file_access_system.cpp.
#include "child_process.h"
#include "file_access_system.h"
#include "non_ansi_name.h"
#include "os.h"
#include "target_file.h"
#include "temp_folder.h"
#include "terrain_maker.h"
#include "test_program_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileAccess : public ::testing::Test {
protected:
    // The terrain file where the program looks for it below the folder.
    fs::path Terrain() const { return folder.Path() / "terrains" / "qtv7eur.lcf"; }
    // The folder as the file object takes it, with its delimiter.
    std::string Folder() const { return Utf8(folder.Path()) + os::DirectorySeparator(); }
    TargetLocation Target() const { return TargetLocationIn(Folder()); }
    // Writes a terrain file holding the new data.
    fs::path MakeTerrain(const fs::path& relativePath = "terrains/qtv7eur.lcf") {
        fs::path path = folder.Path() / relativePath;
        original = MakeTerrainFile(path, NewData, kTerrainFileSize, 17);
        return path;
    }

    TempFolder folder;
    Bytes original;
};

// Puts a data set at its positions in a file, leaving every other byte.
void PutTable(const fs::path& file, const PatchTable& table) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    for (const PatchEntry& row : table) {
        stream.seekp(row.Offset);
        stream.put(static_cast<char>(ByteOf(row)));
    }
    ASSERT_TRUE(stream.flush());
}

} // namespace

// A host installation copied from a system that ignores case may spell the
// terrain file's folder and name in any case.
TEST_F(FileAccess, FindsTheTerrainFileWhateverItsCase) {
    struct Case {
        const char* onDisk;
        bool found;
    };
    const Case cases[] = {
        {"terrains/qtv7eur.lcf", true}, {"TERRAINS/QTV7EUR.LCF", true},
        {"Terrains/Qtv7Eur.lcf", true}, {"terrain/qtv7eur.lcf", false},
        {"terrains/qtv7eur.lc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onDisk);
        const fs::path onDisk = MakeTerrain(c.onDisk);
        EXPECT_EQ(ProbeInstalled(Target()), c.found);
        if (c.found) {
            ASSERT_EQ(WriteTable(Target(), DefaultData), WriteResult::Written);
            EXPECT_TRUE(HoldsTable(ReadFileBytes(onDisk), DefaultData));
        } else {
            EXPECT_EQ(WriteTable(Target(), DefaultData), WriteResult::CouldNotOpen);
            EXPECT_EQ(ReadFileBytes(onDisk), original);
        }
        fs::remove_all(onDisk.parent_path());
    }
}

// As a running host holds it: the switch waits until the host lets go.
TEST_F(FileAccess, AFileAnotherProgramHoldsIsLeftAloneUntilItLetsGo) {
    for (const WayToHold& way : WaysToHold()) {
        SCOPED_TRACE(way.what);
        MakeTerrain();
        std::unique_ptr<HeldFile> held = way.hold(Terrain());
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(ProbeInstalled(Target()), way.probed);
        EXPECT_EQ(WriteTable(Target(), DefaultData), WriteResult::CouldNotOpen);

        ASSERT_TRUE(held->Release());
        EXPECT_EQ(ReadFileBytes(Terrain()), original);
        EXPECT_EQ(WriteTable(Target(), DefaultData), WriteResult::Written);
        EXPECT_FALSE(ProbeInstalled(Target()));
    }
}

TEST_F(FileAccess, AReadOnlyFileIsProbedButNotWritten) {
    MakeTerrain();
    const TargetLocation target = Target();
    const ReadOnlyRun run = RunWhileReadOnly(Terrain(), [&] {
        const bool installed = ProbeInstalled(target);
        const WriteResult result = WriteTable(target, DefaultData);
        return (installed ? 10 : 0) + static_cast<int>(result);
    });
    if (!run.cannot.empty()) {
        GTEST_SKIP() << run.cannot;
    }
    EXPECT_EQ(run.result, 10 + static_cast<int>(WriteResult::CouldNotOpen))
        << "10 when probed, plus the switch's result";
    EXPECT_EQ(ReadFileBytes(Terrain()), original);
}

// Of two copies of the program switching at once only one writes: while an
// update is open, no other writer gets in. Where readers may open the file
// meanwhile, they read it.
TEST_F(FileAccess, AnUpdateInProgressKeepsOtherWritersOut) {
    MakeTerrain();
    os::File updating = os::File::Open(Folder(), TargetRelativePath(), os::FileAccess::Update);
    ASSERT_TRUE(updating);
    EXPECT_FALSE(AnotherWriterGetsIn(Terrain()));
    EXPECT_FALSE(os::File::Open(Folder(), TargetRelativePath(), os::FileAccess::Update));
    if (kReadersGetInDuringAnUpdate) {
        EXPECT_TRUE(ProbeInstalled(Target()));
    }
    EXPECT_EQ(WriteTable(Target(), DefaultData), WriteResult::CouldNotOpen);
    EXPECT_TRUE(updating.Close());
    EXPECT_EQ(ReadFileBytes(Terrain()), original);

    EXPECT_TRUE(AnotherWriterGetsIn(Terrain()));
    EXPECT_EQ(WriteTable(Target(), DefaultData), WriteResult::Written);
}

// Copies of the program take turns at the file. Where another copy keeps
// its turn longer than a look waits, as one stuck on its drive would, the
// file reads as unreadable and a switch writes nothing; once the turn is let
// go, both go ahead. The other copy is a thread of this test's, as each
// thread's turn keeps out every other thread's.
TEST_F(FileAccess, AnotherCopysTurnKeptTooLongLeavesTheFileUnreadAndUnwritten) {
    MakeTerrain();
    std::promise<bool> taken;
    std::promise<void> letGo;
    std::thread otherCopy([&] {
        const os::Turn turn =
            os::Turn::Take(Folder(), TargetRelativePath(), std::chrono::seconds(10));
        taken.set_value(!turn.Missed());
        letGo.get_future().wait();
    });
    ASSERT_TRUE(taken.get_future().get());
    const TargetState whileKept = LookAtTarget(Target()).State;
    const WriteResult switchedWhileKept = WriteTable(Target(), DefaultData);
    letGo.set_value();
    otherCopy.join();
    EXPECT_EQ(whileKept, TargetState::Unreadable);
    EXPECT_EQ(switchedWhileKept, WriteResult::CouldNotOpen);
    EXPECT_EQ(ReadFileBytes(Terrain()), original);

    EXPECT_EQ(LookAtTarget(Target()).State, TargetState::New);
    EXPECT_EQ(WriteTable(Target(), DefaultData), WriteResult::Written);
}

// Sparse files past 2 GiB and past 4 GiB: a 32-bit length would refuse the
// first and wrap the second around to a few bytes.
TEST_F(FileAccess, AFileLongerThanA32BitLengthIsPatched) {
    for (const std::int64_t size : {0x80000001LL, 0x100000100LL}) {
        SCOPED_TRACE(size);
        fs::create_directories(Terrain().parent_path());
        ASSERT_TRUE(MakeSparseFile(Terrain(), size));
        PutTable(Terrain(), DefaultData);

        EXPECT_EQ(WriteTable(Target(), NewData), WriteResult::Written);
        EXPECT_TRUE(ProbeInstalled(Target()));
        EXPECT_EQ(fs::file_size(Terrain()), static_cast<std::uintmax_t>(size));
        EXPECT_EQ(WriteTable(Target(), DefaultData), WriteResult::Written);
        EXPECT_FALSE(ProbeInstalled(Target()));
        fs::remove(Terrain());
    }
}

// A stretch of the file is read whole, from where it starts, or not at all:
// one that runs past the end of the file is no read.
TEST_F(FileAccess, AStretchIsReadWholeOrNotAtAll) {
    MakeTerrain();
    const os::File file = os::File::Open(Folder(), TargetRelativePath(), os::FileAccess::Read);
    ASSERT_TRUE(file);
    std::vector<std::uint8_t> stretch(65536);
    const auto start = static_cast<std::int64_t>(original.size() - stretch.size() - 1);
    ASSERT_TRUE(file.Read(start, stretch));
    EXPECT_TRUE(std::equal(stretch.begin(), stretch.end(), original.begin() + start));
    EXPECT_FALSE(file.Read(start + 2, stretch));
}

// What is no regular file is never read or written and never holds the
// program up: a test that hangs here has failed.
TEST_F(FileAccess, WhatIsNotARegularFileCountsAsMissing) {
    fs::create_directories(Terrain().parent_path());
    for (const NotARegularFile& special : NotRegularFiles()) {
        SCOPED_TRACE(special.what);
        const std::string path = special.make(Terrain());
        const std::string dir(ProgramDirOf(path, os::PathDelimiters()));
        const std::string name = path.substr(dir.size());
        EXPECT_FALSE(os::File::Open(dir, name, os::FileAccess::Read));
        EXPECT_FALSE(os::File::Open(dir, name, os::FileAccess::Update));
        EXPECT_FALSE(ProbeInstalled(TargetAt(PathFromUtf8(path))));
        EXPECT_EQ(WriteTable(TargetAt(PathFromUtf8(path)), NewData), WriteResult::CouldNotOpen);
        fs::remove(Terrain());
    }
}

// A copy of a program started from another folder names its own folder,
// even one no single ANSI code page can spell, and the terrain file below it.
TEST_F(FileAccess, TheProgramsOwnFolderIsFoundFromAnotherWorkingDirectory) {
    const fs::path programDir = folder.Path() / PathFromUtf8("Host install " + kNonAnsiName);
    fs::create_directories(programDir);
    const fs::path printTargetPath = BesideTestProgram(VANTREL_PRINT_TARGET_PATH);
    const fs::path program = programDir / printTargetPath.filename();
    fs::copy_file(printTargetPath, program);
    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directories(elsewhere);

    const ProgramOutput output = RunProgram(program, elsewhere);

    ASSERT_EQ(output.exitCode, 0);
    const std::string dir = Utf8(programDir) + os::DirectorySeparator();
    EXPECT_EQ(output.Lines(), (std::vector<std::string>{dir, dir + TargetRelativePath()}));
}
