// The program keeps paths as UTF-8 and hands them to Windows as UTF-16, so a
// host installed in a folder the ANSI code page cannot spell still works.
#include "target_file.h"

#include "file_names.h"
#include "non_ansi_name.h"
#include "os.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

namespace fs = std::filesystem;

namespace {

// The name Windows makes of text when it is not told to refuse invalid UTF-8.
std::wstring LenientlyDecoded(const std::string& text) {
    const int length = static_cast<int>(text.size());
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), length)));
    return wide;
}

} // namespace

TEST(UnicodeFolder, ProbeAndWriteReachTheTerrainFileThroughUtf8) {
    TempFolder folder;
    const fs::path host = folder.Path() / PathFromUtf8(kNonAnsiName);
    const fs::path terrain = host / "terrains" / "qtv7eur.lcf";
    const Bytes original = MakeTerrainFile(terrain, DefaultData, kTerrainFileSize, 11);
    const TargetLocation target = TargetLocationIn(Utf8(host) + "\\");
    ASSERT_NE(target.TargetPath.find(kNonAnsiName), std::string::npos);

    EXPECT_FALSE(ProbeInstalled(target));
    ASSERT_EQ(WriteTable(target, NewData), WriteResult::Written);
    Bytes expected = original;
    ApplyTable(expected, NewData);
    EXPECT_EQ(ReadFileBytes(terrain), expected);
    EXPECT_TRUE(ProbeInstalled(target));

    ASSERT_EQ(WriteTable(target, DefaultData), WriteResult::Written);
    EXPECT_EQ(ReadFileBytes(terrain), original);
    EXPECT_FALSE(ProbeInstalled(target));
}

TEST(UnicodeFolder, BytesAreReadAndWrittenAsTheyAre) {
    // A text mode would read CR LF as LF and 0x1A as the end of the file, and
    // would write an LF as CR LF.
    TempFolder folder;
    const std::string name = kNonAnsiName + ".bin";
    const fs::path file = folder.Path() / PathFromUtf8(name);
    WriteFileBytes(file, {0x0D, 0x0A, 0x1A, 0x41});

    const os::File reading = os::File::Open(Utf8(folder.Path()) + "\\", name, os::FileAccess::Read);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading.Size(), 4);
    Bytes read;
    for (std::int64_t offset = 0; const auto byte = reading.ReadByte(offset); ++offset) {
        read.push_back(*byte);
    }
    EXPECT_EQ(read, (Bytes{0x0D, 0x0A, 0x1A, 0x41}));

    os::File updating = os::File::Open(Utf8(folder.Path()) + "\\", name, os::FileAccess::Update);
    ASSERT_TRUE(updating);
    EXPECT_TRUE(updating.WriteByte(3, 0x0A));
    EXPECT_TRUE(updating.Close());
    EXPECT_EQ(ReadFileBytes(file), (Bytes{0x0D, 0x0A, 0x1A, 0x0A}));
}

TEST(UnicodeFolder, InvalidUtf8OpensNothing) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a lone continuation byte", "\x80"},     {"a truncated sequence", "\xC5"},
        {"a byte that never occurs", "\xFF"},     {"an overlong slash", "\xC0\xAF"},
        {"an encoded surrogate", "\xED\xA0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string name = "terrain" + c.bytes + ".lcf";
        // Beside the broken name lies the file a lenient decoding names, with
        // replacement characters in place of the broken bytes: opening that
        // one would patch a file nobody asked for.
        const fs::path decoy = folder.Path() / LenientlyDecoded(name);
        MakeTerrainFile(decoy, NewData, kTerrainFileSize, 13);
        const TargetLocation broken = TargetLocationIn(Utf8(folder.Path()) + "\\", name);

        EXPECT_FALSE(os::File::Open(broken.ProgramDir, name, os::FileAccess::Read));
        EXPECT_FALSE(ProbeInstalled(broken));
        EXPECT_EQ(WriteTable(broken, DefaultData), WriteResult::CouldNotOpen);
        EXPECT_TRUE(HoldsTable(ReadFileBytes(decoy), NewData));
    }
}

TEST(UnicodeFolder, AnEmbeddedNulOpensNothing) {
    TempFolder folder;
    WriteFileBytes(folder.Path() / "terrain", {1});
    const std::string cut = Utf8(folder.Path() / "terrain") + std::string(1, '\0') + ".lcf";
    EXPECT_FALSE(os::File::Open("", cut, os::FileAccess::Read));
}

// The program's own name comes from Windows in UTF-16. What UTF-8 cannot
// carry, a lone surrogate, leaves no name at all: U+FFFD in its place would
// name the folder beside the program's, and another installation in it.
TEST(UnicodeFolder, AWideNameUtf8CannotCarryIsRefusedNotReplaced) {
    const std::wstring broken[] = {L"C:\\Host \xD800\\", L"C:\\Host \xDC00\\",
                                   L"C:\\Host \xDC00\xD800\\"};
    for (const std::wstring& name : broken) {
        EXPECT_FALSE(os::Utf8FileName(name).has_value());
    }
    EXPECT_EQ(os::Utf8FileName(L"C:\\Host \xD83D\xDE00 \x0141\\"),
              std::optional<std::string>("C:\\Host \xF0\x9F\x98\x80 \xC5\x81\\"));
}
