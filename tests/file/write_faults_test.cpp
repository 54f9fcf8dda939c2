// A switch under everything that can go wrong below it, on each system: the
// test program stands in for the calls the file object makes on the terrain
// file (interposed_calls.cpp of the system's folder), so that each can be
// recorded, made to fail, made to kill the process, or slowed down.
//
// - The order of a switch: the file opened as this copy's alone, in the
//   system's own way, the 137 positions read, the other rows, a sync, the
//   probe row, a sync, and only then the file let go.
// - A power cut at any point of that order, with any of the writes not yet
//   synced lost, as SQLite tests its journal: the probe never claims a
//   switch that is not on the disk in full.
// - Every call failing (an I/O error, a full disk) or the process being
//   killed at its first, middle and last use: the file stays truthful, and
//   the same click again completes the switch.
// - Two copies of the program switching opposite ways at once.
//
// A failing or slow switch is made by a copy of this program, started in
// the terrain file's folder with the arguments that say which (main, below).
#include "call_watch.h"
#include "child_process.h"
#include "os.h"
#include "target_file.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Direction {
    const char* what;
    const PatchTable& from;
    const PatchTable& to;
};

const Direction kDirections[] = {{"install the new data", DefaultData, NewData},
                                 {"restore the default data", NewData, DefaultData}};

const char* NameOf(Fault fault) {
    switch (fault) {
    case Fault::None:
        return "none";
    case Fault::Io:
        return "io";
    case Fault::Full:
        return "full";
    case Fault::Kill:
        return "kill";
    }
    return "?";
}

std::string Describe(const std::vector<Event>& events) {
    std::string text;
    for (const Event& event : events) {
        text += event.call;
        text += ' ';
    }
    return text;
}

// A terrain file holding one data set, and what it holds after a switch.
class Terrain {
public:
    explicit Terrain(const PatchTable& from, const PatchTable& to)
        : file_(folder_.Path() / "qtv7eur.lcf"),
          original_(MakeTerrainFile(file_, from, kShortestPatchableSize, 13)),
          switched_(original_) {
        ApplyTable(switched_, to);
    }
    void Reset() const { WriteFileBytes(file_, original_); }
    const fs::path& Folder() const { return folder_.Path(); }
    std::string Path() const { return Utf8(file_); }
    Bytes Read() const { return ReadFileBytes(file_); }
    const Bytes& Original() const { return original_; }
    const Bytes& Switched() const { return switched_; }

private:
    TempFolder folder_;
    fs::path file_;
    Bytes original_;
    Bytes switched_;
};

WriteResult WatchedWrite(const Terrain& terrain, const PatchTable& table) {
    if (!StartWatching(terrain.Path())) {
        return WriteResult::CouldNotOpen;
    }
    const WriteResult result = WriteTable(TargetAt(terrain.Path()), table);
    StopWatching();
    return result;
}

// How a copy of this program is told to switch the terrain file in its
// working folder: --switch TABLE CALL OCCURRENCE FAULT, where the call is
// made to suffer the fault the occurrence-th time, or --switch-slowly TABLE,
// a write every 10 ms, with the first one announced on standard output.
constexpr std::string_view kSwitch = "--switch";
constexpr std::string_view kSwitchSlowly = "--switch-slowly";
// The switch's exit status when it wrote the probe row after a failure,
// when it found no file to switch, and when the call to fail was not made
// that often.
constexpr int kProbeWrittenAfterFailure = 100;
constexpr int kNoTerrainFile = 101;
constexpr int kNoFault = 102;

const char* TableName(const PatchTable& table) { return &table == &NewData ? "new" : "default"; }

ChildProgram StartSwitch(const Terrain& terrain, const std::vector<std::string>& arguments) {
    return ChildProgram(PathFromUtf8(os::ExecutableFileName()), arguments, terrain.Folder());
}

int SwitchAsTold(const std::vector<std::string_view>& arguments) {
    const std::string terrain = Utf8(fs::current_path() / "qtv7eur.lcf");
    const PatchTable& table = arguments.at(1) == "new" ? NewData : DefaultData;
    if (!StartWatching(terrain)) {
        return kNoTerrainFile;
    }
    Watch& watch = TheWatch();
    if (arguments.at(0) == kSwitchSlowly) {
        watch.writeDelayMilliseconds = 10;
        watch.announceFirstWrite = true;
        return static_cast<int>(WriteTable(TargetAt(terrain), table));
    }
    watch.failing = arguments.at(2);
    watch.failingOccurrence = std::stoi(std::string(arguments.at(3)));
    for (const Fault fault : {Fault::Io, Fault::Full, Fault::Kill}) {
        if (arguments.at(4) == NameOf(fault)) {
            watch.fault = fault;
        }
    }
    const WriteResult result = WriteTable(TargetAt(terrain), table);
    if (!watch.eventsBeforeFailure) {
        return kNoFault;
    }
    // Every row before it must have gone through: after any failure, the
    // probe row is never written.
    const auto afterFailure =
        watch.events.begin() + static_cast<std::ptrdiff_t>(*watch.eventsBeforeFailure);
    const bool probeWrittenAfterFailure =
        std::any_of(afterFailure, watch.events.end(), [&](const Event& event) {
            return event.what == Happened::Write && event.offset == table[0].Offset;
        });
    return probeWrittenAfterFailure ? kProbeWrittenAfterFailure : static_cast<int>(result);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (argv[1] == kSwitch || argv[1] == kSwitchSlowly)) {
        return SwitchAsTold(std::vector<std::string_view>(argv + 1, argv + argc));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST(SwitchOrder, HeldAloneReadRowsThenOtherRowsSyncProbeSync) {
    for (const Direction& direction : kDirections) {
        SCOPED_TRACE(direction.what);
        const Terrain terrain(direction.from, direction.to);
        ASSERT_EQ(WatchedWrite(terrain, direction.to), WriteResult::Written);

        const auto write = [](const PatchEntry& row) {
            return Event{.what = Happened::Write, .offset = row.Offset, .byte = ByteOf(row)};
        };
        // Until the reads, the file is made this copy's alone, in the
        // system's own way; so it stays until after the last sync.
        std::vector<Event> expected = CallsBeforeTheReads();
        for (const PatchEntry& row : direction.to) {
            expected.push_back({.what = Happened::Read, .offset = row.Offset});
        }
        for (int row = 1; row < PatchEntryCount; ++row) {
            expected.push_back(write(direction.to[row]));
        }
        expected.push_back({.what = Happened::Sync});
        expected.push_back(write(direction.to[0]));
        expected.push_back({.what = Happened::Sync});
        for (const Event& event : CallsAfterTheLastSync()) {
            expected.push_back(event);
        }
        // Calls that read, write or sync are told by what they did, the
        // others by their names and what they asked for.
        const auto same = [](const Event& a, const Event& b) {
            return a.what == b.what && a.offset == b.offset && a.byte == b.byte &&
                   (a.what != Happened::Other || (a.call == b.call && a.asked == b.asked));
        };
        EXPECT_TRUE(std::ranges::equal(TheWatch().events, expected, same))
            << Describe(TheWatch().events);
        EXPECT_EQ(terrain.Read(), terrain.Switched());
    }
}

// A power cut after any event of a real switch: the disk holds what was
// synced, and of the writes since the last sync any may be lost, in any
// combination, as the system writes cached pages back in its own order.
TEST(PowerCut, AtNoPointDoesTheProbeClaimASwitchThatIsNotWholeOnTheDisk) {
    std::mt19937 random(2026);
    for (const Direction& direction : kDirections) {
        SCOPED_TRACE(direction.what);
        const Terrain terrain(direction.from, direction.to);
        ASSERT_EQ(WatchedWrite(terrain, direction.to), WriteResult::Written);
        const std::vector<Event> events = TheWatch().events;
        // The disk at the table's positions; every write must fall on one,
        // so the rest of the file is the original throughout.
        using Image = std::map<std::int64_t, unsigned char>;
        Image original;
        Image switched;
        for (const PatchEntry& row : direction.to) {
            original[row.Offset] = terrain.Original()[static_cast<std::size_t>(row.Offset)];
            switched[row.Offset] = terrain.Switched()[static_cast<std::size_t>(row.Offset)];
        }
        const std::int64_t probe = direction.to[0].Offset;

        int imagesChecked = 0;
        for (std::size_t cut = 0; cut <= events.size(); ++cut) {
            Image synced = original;
            std::vector<const Event*> pending;
            for (std::size_t i = 0; i < cut; ++i) {
                if (events[i].what == Happened::Write) {
                    ASSERT_TRUE(original.contains(events[i].offset));
                    pending.push_back(&events[i]);
                } else if (events[i].what == Happened::Sync) {
                    for (const Event* write : pending) {
                        synced[write->offset] = write->byte;
                    }
                    pending.clear();
                }
            }
            // None of the pending writes, all of them, and random subsets.
            for (int trial = 0; trial < 40; ++trial) {
                Image disk = synced;
                for (const Event* write : pending) {
                    const bool survives = trial == 1 || (trial > 1 && random() % 2 == 0);
                    if (survives) {
                        disk[write->offset] = write->byte;
                    }
                }
                ++imagesChecked;
                if (disk[probe] == switched[probe]) {
                    ASSERT_EQ(disk, switched) << "cut after event " << cut << ", trial " << trial
                                              << ": the probe shows the switch over a partial file";
                } else {
                    ASSERT_EQ(disk[probe], original[probe]);
                }
            }
        }
        EXPECT_GT(imagesChecked, 137 * 40);
    }
}

// One test of each fault, so that the three run side by side.
class WriteFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(WriteFaults, AFailureOrAKillAnywhereLeavesATruthfulFileThatOneMoreClickCompletes) {
    const Fault fault = GetParam();
    for (const Direction& direction : kDirections) {
        SCOPED_TRACE(direction.what);
        const Terrain terrain(direction.from, direction.to);
        const bool toNew = &direction.to == &NewData;
        ASSERT_EQ(WatchedWrite(terrain, direction.to), WriteResult::Written);
        const std::map<std::string, int> made = TheWatch().made;
        ASSERT_FALSE(made.empty());

        for (const auto& [call, count] : made) {
            const std::set<int> occurrences = {1, (count + 1) / 2, count};
            for (const int occurrence : occurrences) {
                SCOPED_TRACE(call + " #" + std::to_string(occurrence) + ": " + NameOf(fault));
                terrain.Reset();
                ChildProgram child =
                    StartSwitch(terrain, {std::string(kSwitch), TableName(direction.to), call,
                                          std::to_string(occurrence), NameOf(fault)});
                ASSERT_TRUE(child);
                const int outcome = child.Wait();
                ASSERT_NE(outcome, kNoFault) << "the copy did not make the call that often";
                if (fault == Fault::Kill) {
                    EXPECT_EQ(outcome, kKilledStatus);
                } else {
                    EXPECT_NE(outcome, kProbeWrittenAfterFailure)
                        << "the probe row was written after a failure";
                    EXPECT_NE(outcome, static_cast<int>(WriteResult::Written));
                    EXPECT_GE(outcome, 0);
                }

                const Bytes after = terrain.Read();
                ASSERT_EQ(after.size(), terrain.Original().size());
                if (ProbeInstalled(TargetAt(terrain.Path())) == toNew) {
                    EXPECT_EQ(after, terrain.Switched())
                        << "the probe shows a switch that did not complete";
                }
                // The button of the interrupted switch is still enabled,
                // and the same click completes it.
                ASSERT_EQ(WriteTable(TargetAt(terrain.Path()), direction.to), WriteResult::Written);
                EXPECT_EQ(terrain.Read(), terrain.Switched());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachFault, WriteFaults,
                         ::testing::Values(Fault::Io, Fault::Full, Fault::Kill),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             return std::string(NameOf(info.param));
                         });

TEST(TwoCopies, SwitchingOppositeWaysAtOnceLeaveAWholeFile) {
    const Terrain terrain(DefaultData, NewData);
    // The first copy installs the new data slowly, a byte every 10 ms.
    ChildProgram slow = StartSwitch(terrain, {std::string(kSwitchSlowly), "new"});
    ASSERT_TRUE(slow);
    ASSERT_EQ(slow.ReadByte(), 'w') << "the slow copy wrote nothing";

    // Meanwhile the second restores the default data.
    const WriteResult second = WriteTable(TargetAt(terrain.Path()), DefaultData);

    EXPECT_EQ(slow.Wait(), static_cast<int>(WriteResult::Written));
    EXPECT_EQ(second, WriteResult::CouldNotOpen);
    EXPECT_EQ(terrain.Read(), terrain.Switched());
    EXPECT_TRUE(ProbeInstalled(TargetAt(terrain.Path())));
}
