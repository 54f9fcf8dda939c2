// Where names that differ only in case stand side by side, as they can on
// Linux alone, the program takes the one a system that ignores case would:
// the exact name first, then the first match in byte order.
#include "target_file.h"

#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

#include <vector>

namespace fs = std::filesystem;

namespace {

struct OnDisk {
    const char* relativePath;
    const PatchTable& table;
};

struct Case {
    const char* what;
    std::vector<OnDisk> files;
    const char* expectedTarget; // the file a write must reach
};

} // namespace

TEST(CaseLookup, OfNamesDifferingOnlyInCaseTheExactOneThenTheFirstInByteOrderWins) {
    const Case cases[] = {
        {"exact name wins",
         {{"terrains/QTV7EUR.LCF", DefaultData}, {"terrains/qtv7eur.lcf", NewData}},
         "terrains/qtv7eur.lcf"},
        {"exact folder wins",
         {{"Terrains/qtv7eur.lcf", DefaultData}, {"terrains/QTV7EUR.LCF", NewData}},
         "terrains/QTV7EUR.LCF"},
        {"first in byte order",
         {{"terrainS/qtv7eur.lcf", DefaultData}, {"Terrains/qtv7eur.lcf", NewData}},
         "Terrains/qtv7eur.lcf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const OnDisk& file : c.files) {
            MakeTerrainFile(folder.Path() / file.relativePath, file.table, kTerrainFileSize, 5);
        }
        const TargetLocation target = TargetAt(folder.Path() / "terrains" / "qtv7eur.lcf");
        EXPECT_TRUE(ProbeInstalled(target));
        ASSERT_EQ(WriteTable(target, DefaultData), WriteResult::Written);
        EXPECT_FALSE(ProbeInstalled(target));
        EXPECT_TRUE(HoldsTable(ReadFileBytes(folder.Path() / c.expectedTarget), DefaultData));
    }
}
