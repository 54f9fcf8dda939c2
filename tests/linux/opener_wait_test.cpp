// A process that opens the file while a switch is part way, paused between
// two writes: a host starting, or another copy of the program reading its
// status. On Linux, where the switch holds a write lease, its open waits
// until the switch is whole, and it then sees one whole data set; the
// switch goes on, undisturbed by the signal that tells it someone waits.
// (Windows lets readers in meanwhile, as a running host shares its file for
// reading.)
#include "call_watch.h"
#include "opener_wait.h"
#include "target_file.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace fs = std::filesystem;

TEST(OpenerDuringASwitch, WaitsAndThenSeesOneWholeDataSet) {
    constexpr int kNoOpenerSeen = 100;
    constexpr int kNoTerrainFile = 101;
    struct Direction {
        const char* what;
        const PatchTable& from;
        const PatchTable& to;
    };
    const Direction directions[] = {{"install the new data", DefaultData, NewData},
                                    {"restore the default data", NewData, DefaultData}};
    struct Opener {
        const char* what;
        // True when what it saw of terrain is switched, the switch done.
        std::function<bool(const fs::path& terrain, const Bytes& switched,
                           const Direction& direction)>
            seesTheSwitchDone;
    };
    const Opener openers[] = {
        {"a host reading the file",
         [](const fs::path& terrain, const Bytes& switched, const Direction&) {
             const int opener = open(terrain.c_str(), O_RDONLY | O_CLOEXEC);
             Bytes seen(switched.size());
             const auto size = static_cast<ssize_t>(seen.size());
             const bool read = opener >= 0 && pread(opener, seen.data(), seen.size(), 0) == size;
             close(opener);
             return read && seen == switched;
         }},
        {"another copy's probe",
         [](const fs::path& terrain, const Bytes&, const Direction& direction) {
             return ProbeInstalled(TargetAt(terrain)) == (&direction.to == &NewData);
         }},
    };
    for (const Opener& opener : openers) {
        for (const Direction& direction : directions) {
            SCOPED_TRACE(std::string(opener.what) + ", " + direction.what);
            const TempFolder folder;
            const fs::path terrain = folder.Path() / "qtv7eur.lcf";
            Bytes switched = MakeTerrainFile(terrain, direction.from, kShortestPatchableSize, 13);
            ApplyTable(switched, direction.to);
            int paused[2];
            ASSERT_EQ(pipe(paused), 0);
            const pid_t switcher = fork();
            if (switcher == 0) {
                close(paused[0]);
                if (!StartWatching(Utf8(terrain))) {
                    _exit(kNoTerrainFile);
                }
                PauseAfterWrites(PatchEntryCount / 2, paused[1]);
                const WriteResult result = WriteTable(TargetAt(terrain), direction.to);
                _exit(SawOpenerWait() ? static_cast<int>(result) : kNoOpenerSeen);
            }
            close(paused[1]);
            char byte = 0;
            ASSERT_EQ(read(paused[0], &byte, 1), 1);
            close(paused[0]);

            EXPECT_TRUE(opener.seesTheSwitchDone(terrain, switched, direction))
                << "the opener saw the switch part way, or not at all";

            int status = 0;
            ASSERT_EQ(waitpid(switcher, &status, 0), switcher);
            ASSERT_TRUE(WIFEXITED(status)) << "the switch was ended by signal " << WTERMSIG(status);
            EXPECT_NE(WEXITSTATUS(status), kNoOpenerSeen) << "the switch never saw the opener wait";
            EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(WriteResult::Written));
            EXPECT_EQ(ReadFileBytes(terrain), switched);
        }
    }
}
