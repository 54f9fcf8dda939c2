#include "patch_tables.h"

#include <gtest/gtest.h>

#include <set>

TEST(PatchTables, HaveTheSameAscendingEvenOffsets) {
    for (int row = 0; row < PatchEntryCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(DefaultData[row].Offset, NewData[row].Offset);
        EXPECT_EQ(DefaultData[row].Offset % 2, 0);
        if (row > 0) {
            EXPECT_GT(DefaultData[row].Offset, DefaultData[row - 1].Offset);
        }
    }
    EXPECT_EQ(DefaultData.size(), 137u);
    EXPECT_EQ(DefaultData.front().Offset, 0x32B186);
    EXPECT_EQ(DefaultData.back().Offset, 0x3449E8);
}

TEST(PatchTables, EveryRowTellsTheDataSetsApart) {
    for (int row = 0; row < PatchEntryCount; ++row) {
        EXPECT_NE(DefaultData[row].Value, NewData[row].Value) << "row " << row;
    }
}

TEST(PatchTables, RowZeroIsTheProbeRow) {
    EXPECT_EQ(NewData[0].Offset, 0x32B186);
    EXPECT_EQ(DefaultData[0].Value, 0);
    EXPECT_EQ(NewData[0].Value, 8);
}

TEST(PatchTables, OffsetsFallIntoThirtyOneRunsOfStepTwo) {
    int runs = 0;
    int singles = 0;
    int length = 0;
    for (int row = 0; row < PatchEntryCount; ++row) {
        const bool continues =
            row > 0 && DefaultData[row].Offset == DefaultData[row - 1].Offset + 2;
        if (!continues) {
            singles += (length == 1);
            ++runs;
            length = 0;
        }
        ++length;
    }
    singles += (length == 1);
    EXPECT_EQ(runs, 31);
    EXPECT_EQ(singles, 10);
}

TEST(PatchTables, HoldOnlyTheKnownValues) {
    struct Case {
        const PatchTable& table;
        std::set<int> values;
    };
    const Case cases[] = {{DefaultData, {0, 6, 8, 25, 34}}, {NewData, {1, 6, 8, 25, 34, 56}}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (const PatchEntry& row : c.table) {
            seen.insert(row.Value);
        }
        EXPECT_EQ(seen, c.values);
    }
}
