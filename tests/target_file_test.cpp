#include "target_file.h"

#include "cannot_write.h"
#include "file_states.h"
#include "non_ansi_name.h"
#include "os.h"
#include "temp_folder.h"
#include "terrain_maker.h"
#include "test_program_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Zero-based place of the byte that ProbeInstalled decides on; a file must be at least one byte
// longer than this to hold it.
constexpr std::size_t kProbeOffset = 0x32B186;

class TargetFileTest : public ::testing::Test {
protected:
    fs::path Terrain() const { return folder.Path() / "terrain.lcf"; }
    TargetLocation Target() const { return TargetAt(Terrain()); }

    // Returns the bytes of the file it makes, which tests keep as the reference to compare the
    // file with later.
    Bytes MakeFile(const PatchTable& table, std::size_t size = kTerrainFileSize) {
        return MakeTerrainFile(Terrain(), table, size, 7);
    }

    TempFolder folder;
};

} // namespace

// The result keeps the delimiter, so a relative path can be appended as it is; a name without one
// gives an empty folder. Both characters of "\\:" count as delimiters, so "C:Vantrel.exe" gives
// "C:".
TEST(ProgramDirOf, KeepsEverythingUpToTheLastDelimiter) {
    struct Case {
        std::string name;
        const char* delimiters;
        std::string dir;
    };
    const Case cases[] = {
        {"/opt/host/vantrel", "/", "/opt/host/"},
        {"/vantrel", "/", "/"},
        {"vantrel", "/", ""},
        {"", "/", ""},
        {"C:\\Games\\Host\\Vantrel.exe", "\\:", "C:\\Games\\Host\\"},
        {"C:Vantrel.exe", "\\:", "C:"},
        {"\\\\server\\share\\Vantrel.exe", "\\:", "\\\\server\\share\\"},
        {"Vantrel.exe", "\\:", ""},
        // UTF-8 multibyte letters never contain a delimiter byte.
        {"C:\\" + kNonAnsiName + "\\Vantrel.exe", "\\:", "C:\\" + kNonAnsiName + "\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramDirOf(c.name, c.delimiters), c.dir) << c.name;
    }
}

// Only an absolute own name gives a terrain file: a relative one would be
// completed from the working folder. Which names are absolute is each
// system's rule, so each row says it for both.
TEST(TargetLocationOf, FindsNoTerrainFileForAnOwnNameThatIsNotAbsolute) {
    struct Case {
        std::string name;
        bool absoluteOnLinux;
        bool absoluteOnWindows;
    };
    const Case cases[] = {
        {"/opt/host/vantrel", true, false},
        {"/vantrel", true, false},
        {"opt/host/vantrel", false, false},
        {"./vantrel", false, false},
        {"", false, false},
        {"C:\\Games\\Host\\Vantrel.exe", false, true},
        {"c:/Games/Host/Vantrel.exe", false, true},
        {"C:Games\\Vantrel.exe", false, false},
        {"\\Games\\Vantrel.exe", false, false},
        {"\\\\server\\share\\Vantrel.exe", false, true},
        {"//server/share/Vantrel.exe", true, true},
        {"\\\\server", false, false},
        {"\\\\\\share\\Vantrel.exe", false, false},
        // What Wine reports for a program started from \\server\share.
        {"UNC\\server\\share\\Vantrel.exe", false, false},
        {"\\\\?\\C:\\Games\\Vantrel.exe", false, true},
        {"\\\\?\\UNC\\server\\share\\Vantrel.exe", false, true},
        {"\\\\?\\UNC\\server", false, false},
        {"\\\\?\\Vantrel.exe", false, false},
        {"\\\\.\\C:\\Games\\Vantrel.exe", false, false},
        {"C:\\" + kNonAnsiName + "\\Vantrel.exe", false, true},
    };
    // Tells which system the test runs on, and so which column holds.
    const bool linux = os::DirectorySeparator() == '/';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TargetLocation location = TargetLocationOf(c.name);
        if (linux ? c.absoluteOnLinux : c.absoluteOnWindows) {
            EXPECT_EQ(location.ProgramDir, ProgramDirOf(c.name, os::PathDelimiters()));
            EXPECT_EQ(location.TargetPath, location.ProgramDir + TargetRelativePath());
        } else {
            EXPECT_EQ(location.ProgramDir, "");
            EXPECT_EQ(location.TargetPath, "");
        }
    }
}

TEST(ResolveTargetPath, PutsTheTerrainFileBelowTheProgramFolder) {
    // The folders are compared by fs::equivalent, which asks whether both paths lead to the same
    // folder, so their spelling may differ.
    const TargetLocation location = ResolveTargetPath();
    // Without its trailing delimiter, which the Windows C runtime refuses in a folder name.
    EXPECT_TRUE(fs::equivalent(PathFromUtf8(location.ProgramDir).parent_path(),
                               TestProgramDir(VANTREL_TEST_PROGRAM_DIR)));
    EXPECT_EQ(location.TargetPath,
              location.ProgramDir + "terrains" + os::DirectorySeparator() + "qtv7eur.lcf");
}

TEST_F(TargetFileTest, SwitchChangesExactlyTheTableBytesAndBackRestoresTheFile) {
    const Bytes original = MakeFile(DefaultData);
    ASSERT_FALSE(ProbeInstalled(Target()));

    ASSERT_EQ(WriteTable(Target(), NewData), WriteResult::Written);
    const Bytes switched = ReadFileBytes(Terrain());
    ASSERT_EQ(switched.size(), original.size());
    Bytes expected = original;
    ApplyTable(expected, NewData);
    EXPECT_EQ(switched, expected);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        changed += original[i] != switched[i];
    }
    EXPECT_EQ(changed, 137u);
    EXPECT_TRUE(ProbeInstalled(Target()));

    ASSERT_EQ(WriteTable(Target(), DefaultData), WriteResult::Written);
    EXPECT_EQ(ReadFileBytes(Terrain()), original);
    EXPECT_FALSE(ProbeInstalled(Target()));
}

TEST_F(TargetFileTest, WritingTheInstalledSetAgainChangesNothing) {
    const Bytes original = MakeFile(NewData);
    EXPECT_EQ(WriteTable(Target(), NewData), WriteResult::Written);
    EXPECT_EQ(ReadFileBytes(Terrain()), original);
}

TEST_F(TargetFileTest, ProbeDecidesOnRowZeroAlone) {
    struct Case {
        const char* what;
        const PatchTable& table;
        std::size_t size;
        int probeByte; // -1: leave the table's value
        bool installed;
    };
    const Case cases[] = {
        {"default data", DefaultData, kTerrainFileSize, -1, false},
        {"new data", NewData, kTerrainFileSize, -1, true},
        {"default data but a new probe byte", DefaultData, kTerrainFileSize, 8, true},
        {"new data but a default probe byte", NewData, kTerrainFileSize, 0, false},
        {"new data but another probe byte", NewData, kTerrainFileSize, 9, false},
        {"ends just before the probe byte", NewData, kProbeOffset, -1, false},
        {"ends at the probe byte", NewData, kProbeOffset + 1, 8, true},
        {"empty", NewData, 0, -1, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = MakeTerrainFile(Terrain(), c.table, c.size, 3);
        if (c.probeByte >= 0) {
            bytes.at(kProbeOffset) = static_cast<unsigned char>(c.probeByte);
            WriteFileBytes(Terrain(), bytes);
        }
        EXPECT_EQ(ProbeInstalled(Target()), c.installed) << c.what;
    }
}

// The look that the status line is read from tells each state apart, and a
// look changes nothing: the file is neither created nor written.
TEST_F(TargetFileTest, ALookTellsWhatTheFileHolds) {
    for (const FileState& row : FileStates()) {
        SCOPED_TRACE(row.what);
        const fs::path terrain = folder.Path() / "terrains" / "qtv7eur.lcf";
        fs::remove_all(terrain.parent_path());
        const std::shared_ptr<void> held = row.make(terrain);
        const bool wasThere = fs::exists(terrain);
        const Bytes before = fs::is_regular_file(terrain) && row.state != TargetState::Unreadable
                                 ? ReadFileBytes(terrain)
                                 : Bytes();
        const TargetLook look = LookAtTarget(TargetAt(terrain));
        EXPECT_EQ(look.State, row.state);
        // Nothing stands in a switch's way here: the look's own open neither.
        EXPECT_EQ(look.Block, SwitchBlock::None);
        EXPECT_EQ(fs::exists(terrain), wasThere);
        if (!before.empty()) {
            EXPECT_EQ(ReadFileBytes(terrain), before);
        }
    }
    // Where the program cannot learn its own folder there is no path at all.
    EXPECT_EQ(LookAtTarget({}).State, TargetState::FolderUnknown);
}

// What a look calls Default, New or Mixed a switch writes, and what it calls
// anything else none does.
TEST_F(TargetFileTest, ALookOffersOnlyTheSwitchesTheFileAllows) {
    for (const FileState& row : FileStates()) {
        if (row.state == TargetState::Unreadable) {
            continue; // kept from reading, it is kept from writing too: the file access suite's
        }
        for (const PatchTable* table : {&DefaultData, &NewData}) {
            SCOPED_TRACE(std::string(row.what) + (table == &NewData ? ": install" : ": restore"));
            const fs::path terrain = folder.Path() / "terrains" / "qtv7eur.lcf";
            fs::remove_all(terrain.parent_path());
            const std::shared_ptr<void> held = row.make(terrain);
            const bool known = row.state == TargetState::Default || row.state == TargetState::New ||
                               row.state == TargetState::Mixed;
            EXPECT_EQ(WriteTable(TargetAt(terrain), *table) == WriteResult::Written, known);
            if (known) {
                EXPECT_EQ(LookAtTarget(TargetAt(terrain)).State,
                          table == &NewData ? TargetState::New : TargetState::Default);
            }
        }
    }
}

// Each way of this system's that keeps a switch out: the look tells the data
// set and why, and a switch either way writes nothing and meets that same
// cause. A way that cannot be made here is passed over, and the test then
// reports itself skipped, saying why, after the rows that could run.
TEST_F(TargetFileTest, ALookAndASwitchTellWhyNoSwitchCanWrite) {
    fs::permissions(folder.Path(), fs::perms(0755));
    const fs::path terrain = folder.Path() / "terrains" / "qtv7eur.lcf";
    std::string passedOver;
    for (const CannotWrite& row : CannotWriteCases()) {
        for (const PatchTable* table : {&DefaultData, &NewData}) {
            SCOPED_TRACE(std::string(row.what) + (table == &NewData ? ", new data" : ", default"));
            fs::remove_all(terrain.parent_path());
            const CannotWriteMade made = row.make(terrain, *table);
            if (!made.Cannot.empty()) {
                passedOver += std::string(passedOver.empty() ? "" : "; ") + row.what + " (" +
                              made.Cannot + ")";
                break;
            }
            const Bytes before = ReadWhileKeptOut(terrain);
            const TargetLook look = LookAtTarget(TargetAt(terrain));
            EXPECT_EQ(look.State, table == &NewData ? TargetState::New : TargetState::Default);
            EXPECT_EQ(look.Block, row.block);
            for (const PatchTable* to : {&DefaultData, &NewData}) {
                const SwitchOutcome outcome = SwitchTarget(TargetAt(terrain), *to);
                EXPECT_EQ(outcome.Result, WriteResult::CouldNotOpen);
                EXPECT_EQ(outcome.Block, row.block);
            }
            EXPECT_EQ(ReadWhileKeptOut(terrain), before) << "written";
        }
    }
    fs::remove_all(terrain.parent_path());
    if (!passedOver.empty()) {
        GTEST_SKIP() << "Rows passed over: " << passedOver;
    }
}

TEST_F(TargetFileTest, MissingFileOrFolderCountsAsDefaultAndIsNotCreated) {
    EXPECT_FALSE(ProbeInstalled(Target()));
    EXPECT_EQ(WriteTable(Target(), NewData), WriteResult::CouldNotOpen);
    EXPECT_FALSE(fs::exists(Terrain()));

    fs::create_directory(Terrain());
    EXPECT_FALSE(ProbeInstalled(Target()));
    EXPECT_EQ(WriteTable(Target(), NewData), WriteResult::CouldNotOpen);
    EXPECT_TRUE(fs::is_directory(Terrain()));
}

TEST_F(TargetFileTest, RefusesAFileWithoutTheHighestOffset) {
    struct Case {
        std::size_t size;
        WriteResult result;
    };
    const Case cases[] = {
        {0, WriteResult::TooShort},
        {kProbeOffset + 1, WriteResult::TooShort},
        {kShortestPatchableSize - 1, WriteResult::TooShort},
        {kShortestPatchableSize, WriteResult::Written},
        {kShortestPatchableSize + 1, WriteResult::Written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Bytes original = MakeFile(DefaultData, c.size);
        EXPECT_EQ(WriteTable(Target(), NewData), c.result);
        const Bytes after = ReadFileBytes(Terrain());
        EXPECT_EQ(after.size(), c.size);
        if (c.result == WriteResult::Written) {
            EXPECT_TRUE(HoldsTable(after, NewData));
            EXPECT_TRUE(ProbeInstalled(Target()));
        } else {
            EXPECT_EQ(after, original);
        }
    }
}

// A file of either data set, or of a mix of the two as an interrupted switch
// leaves it, is switched both ways; one with a byte of neither at any table
// position (another version of the host's file, or one another add-on
// changed) is written neither way, as no click could bring that byte back.
TEST_F(TargetFileTest, SwitchesBothWaysOnlyAFileOfTheTwoDataSets) {
    struct Case {
        const char* what;
        const PatchTable& table;
        const PatchTable& other;
        int rowsOfOther; // rows 1 to this one hold the other table's bytes
        int foreignRow;  // -1: none
        bool switched;
    };
    constexpr int kHalf = PatchEntryCount / 2;
    constexpr int kNone = -1;
    const Case cases[] = {
        {"default data", DefaultData, NewData, 0, kNone, true},
        {"new data", NewData, DefaultData, 0, kNone, true},
        {"an install cut short: half the rows new", DefaultData, NewData, kHalf, kNone, true},
        {"a restore cut short: half the rows default", NewData, DefaultData, kHalf, kNone, true},
        {"default data with a foreign byte", DefaultData, NewData, 0, kHalf + 3, false},
        {"new data with a foreign byte", NewData, DefaultData, 0, kHalf + 3, false},
        {"a mix with a foreign last byte", DefaultData, NewData, kHalf, PatchEntryCount - 1, false},
        {"a foreign probe byte", DefaultData, NewData, 0, 0, false},
    };
    // Every value in the tables is below this.
    constexpr unsigned char kForeignByte = 57;
    for (const Case& c : cases) {
        for (const PatchTable* table : {&NewData, &DefaultData}) {
            SCOPED_TRACE(std::string(c.what) + (table == &NewData ? ": install" : ": restore"));
            Bytes before = MakeFile(c.table);
            for (int row = 1; row <= c.rowsOfOther; ++row) {
                before.at(static_cast<std::size_t>(c.other[row].Offset)) = ByteOf(c.other[row]);
            }
            if (c.foreignRow != kNone) {
                before.at(static_cast<std::size_t>(c.table[c.foreignRow].Offset)) = kForeignByte;
            }
            WriteFileBytes(Terrain(), before);

            const WriteResult result = WriteTable(Target(), *table);
            Bytes expected = before;
            if (c.switched) {
                ApplyTable(expected, *table);
            }
            EXPECT_EQ(result, c.switched ? WriteResult::Written : WriteResult::ForeignData);
            EXPECT_EQ(ReadFileBytes(Terrain()), expected);
        }
    }
}

// A program left in a folder of its own inside the host's, as unpacking the
// archive there leaves it, finds no file below its own folder: the look
// tells that the folder above holds one, and no switch reads or writes that
// file. Only the folder right above counts, and a file of the program's own
// comes first.
TEST_F(TargetFileTest, ALookTellsAProgramLeftOneFolderTooDeep) {
    const fs::path host = folder.Path() / "Host";
    const fs::path unpacked = host / "vantrel-1.0.0";
    const auto targetBelow = [](const fs::path& programDir) {
        return TargetLocationIn(Utf8(programDir) + os::DirectorySeparator());
    };
    struct Case {
        const char* what;
        fs::path hostFile; // made with the default data; empty: none
        fs::path programDir;
        TargetState state;
    };
    const Case cases[] = {
        {"the host's file one folder up", host / "terrains" / "qtv7eur.lcf", unpacked,
         TargetState::OneFolderTooDeep},
        {"the host's file one folder up in other capitals", host / "Terrains" / "QTV7EUR.LCF",
         unpacked, TargetState::OneFolderTooDeep},
        {"the host's file two folders up", host / "terrains" / "qtv7eur.lcf", unpacked / "deeper",
         TargetState::NoFile},
        {"a folder at the file's path one folder up", {}, unpacked, TargetState::NoFile},
        {"nothing one folder up", {}, unpacked, TargetState::NoFile},
        {"the program beside the host's file", host / "terrains" / "qtv7eur.lcf", host,
         TargetState::Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(host);
        fs::create_directories(c.programDir);
        Bytes before;
        if (!c.hostFile.empty()) {
            before = MakeTerrainFile(c.hostFile, DefaultData, kTerrainFileSize, 5);
        } else if (std::string(c.what).starts_with("a folder")) {
            fs::create_directories(host / "terrains" / "qtv7eur.lcf");
        }
        const TargetLocation target = targetBelow(c.programDir);
        EXPECT_EQ(LookAtTarget(target).State, c.state);
        if (c.state == TargetState::Default) {
            continue;
        }
        for (const PatchTable* table : {&DefaultData, &NewData}) {
            EXPECT_EQ(WriteTable(target, *table), WriteResult::CouldNotOpen);
        }
        if (!c.hostFile.empty()) {
            EXPECT_EQ(ReadFileBytes(c.hostFile), before) << "the host's file was written";
        }
        EXPECT_FALSE(fs::exists(PathFromUtf8(target.TargetPath)));
    }
}
