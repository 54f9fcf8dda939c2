/*
 * Holds the two patch tables, DefaultData and NewData, to a separately kept listing and to rules
 * the rows must keep among themselves. ReadListing parses the text file into rows, which one test
 * compares with both tables. The other tests need no file: they check offset order, run structure
 * and the values used, looping over PatchEntryCount rows or the table itself.
 */
#include "patch_tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ios>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of the listing kept as test data, typed apart from the tables, so
// that a mistyped offset or value in either shows against it.
struct ListedRow {
    int row = -1;
    int offset = 0;
    int defaultValue = 0;
    int newValue = 0;
};

// Blank lines and lines starting with '#' are skipped but still counted, so a reported line number
// matches the file. A file that can't be opened fails the test and gives an empty list.
std::vector<ListedRow> ReadListing(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::vector<ListedRow> rows;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream fields(line);
        ListedRow listed;
        // The base sticks to the stream, so std::dec must follow the offset: without it, a value
        // written 25 would be read as 37.
        fields >> listed.row >> std::hex >> listed.offset >> std::dec >> listed.defaultValue >>
            listed.newValue;
        std::string rest;
        // Fewer than four numbers leave the stream failed, and a fifth word lands in rest; either
        // is reported, and the row is still kept.
        EXPECT_TRUE(fields && !(fields >> rest)) << path << " line " << lineNumber << ": " << line;
        rows.push_back(listed);
    }
    return rows;
}

std::string Hex(int offset) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << offset;
    return text.str();
}

} // namespace

TEST(PatchTables, MatchTheListingRowForRow) {
    const std::vector<ListedRow> listing = ReadListing(VANTREL_TEST_DATA_DIR "/terrain_rows.txt");
    // Fatal, because the loop below indexes the listing up to PatchEntryCount.
    ASSERT_EQ(listing.size(), static_cast<std::size_t>(PatchEntryCount));
    for (int row = 0; row < PatchEntryCount; ++row) {
        const ListedRow& listed = listing[row];
        ASSERT_EQ(listed.row, row) << "the listing is out of order";
        EXPECT_EQ(Hex(DefaultData[row].Offset), Hex(listed.offset)) << "DefaultData row " << row;
        EXPECT_EQ(DefaultData[row].Value, listed.defaultValue) << "DefaultData row " << row;
        EXPECT_EQ(Hex(NewData[row].Offset), Hex(listed.offset)) << "NewData row " << row;
        EXPECT_EQ(NewData[row].Value, listed.newValue) << "NewData row " << row;
    }
}

TEST(PatchTables, HaveTheSameAscendingEvenOffsets) {
    for (int row = 0; row < PatchEntryCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(DefaultData[row].Offset, NewData[row].Offset);
        EXPECT_EQ(DefaultData[row].Offset % 2, 0);
        if (row > 0) {
            EXPECT_GT(DefaultData[row].Offset, DefaultData[row - 1].Offset);
        }
    }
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
        // Offsets 10, 12, 20 would give two runs: 12 continues the first, 20 starts the second,
        // and only the second has length 1. Row 0 starts a run while length is 0, so no single is
        // counted for it.
        const bool continues =
            row > 0 && DefaultData[row].Offset == DefaultData[row - 1].Offset + 2;
        if (!continues) {
            singles += (length == 1);
            ++runs;
            length = 0;
        }
        ++length;
    }
    // The last run has no later row to close it, so it is counted here.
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
        // Equality works both ways: an unexpected value fails, and so does an expected one that no
        // row holds.
        EXPECT_EQ(seen, c.values);
    }
}
