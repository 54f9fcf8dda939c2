// Windows takes a file name past MAX_PATH (260 characters) on every version
// only in its extended form, \\?\ before the absolute name, which it passes
// on as it is: so the terrain file is opened by that name, made as Windows
// would complete any name itself. (A whole installation in such a folder is
// long_folder_test.sh.)
#include "call_watch.h"
#include "file_names.h"
#include "target_file.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fs = std::filesystem;

TEST(LongNames, ANameIsCompletedIntoItsExtendedForm) {
    const std::wstring working = fs::current_path().wstring();
    const std::string deep = "C:\\" + std::string(150, 'a') + "\\" + std::string(150, 'b');
    struct Case {
        std::string name;
        std::optional<std::wstring> extended;
    };
    const Case cases[] = {
        {"C:\\Host\\terrains\\qtv7eur.lcf", LR"(\\?\C:\Host\terrains\qtv7eur.lcf)"},
        {"C:/Host/./maps/../terrains/qtv7eur.lcf", LR"(\\?\C:\Host\terrains\qtv7eur.lcf)"},
        {"C:\\Host\\terrains\\qtv7eur.lcf. ", LR"(\\?\C:\Host\terrains\qtv7eur.lcf)"},
        {"terrains\\qtv7eur.lcf", LR"(\\?\)" + working + LR"(\terrains\qtv7eur.lcf)"},
        {"\\\\server\\share\\terrains\\qtv7eur.lcf",
         LR"(\\?\UNC\server\share\terrains\qtv7eur.lcf)"},
        {"\\\\?\\C:\\Host\\.\\qtv7eur.lcf", LR"(\\?\C:\Host\.\qtv7eur.lcf)"},
        {deep, LR"(\\?\)" + PathFromUtf8(deep).wstring()},
        {"NUL", LR"(\\.\NUL)"},
        {"\\\\.\\NUL", LR"(\\.\NUL)"},
        {"", std::nullopt},
        {"C:\\Host\\\xFF.lcf", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os::ExtendedFileName(c.name), c.extended);
    }
}

TEST(LongNames, TheTerrainFileIsOpenedByItsExtendedName) {
    const TempFolder folder;
    const fs::path terrain = folder.Path() / "qtv7eur.lcf";
    MakeTerrainFile(terrain, DefaultData, kTerrainFileSize, 23);
    ASSERT_TRUE(StartWatching(Utf8(terrain)));
    EXPECT_FALSE(ProbeInstalled(TargetAt(terrain)));
    EXPECT_EQ(WriteTable(TargetAt(terrain), NewData), WriteResult::Written);
    StopWatching();

    const std::string extended = "\\\\?\\" + Utf8(terrain);
    EXPECT_EQ(TheWatch().openedAs, (std::vector<std::string>{extended, extended}));
}
