// A host that starts while a switch is part way, paused between two writes:
// on Linux, where the switch holds a write lease, its open waits until the
// switch is whole, and it then reads one whole data set; the switch goes
// on, undisturbed by the signal that tells it someone waits. (Windows lets
// readers in meanwhile, as a running host shares its file for reading.)
#include "call_watch.h"
#include "opener_wait.h"
#include "target_file.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(OpenerDuringASwitch, WaitsAndThenReadsOneWholeDataSet) {
    constexpr int kNoOpenerSeen = 100;
    constexpr int kNoTerrainFile = 101;
    struct Direction {
        const char* what;
        const PatchTable& from;
        const PatchTable& to;
    };
    const Direction directions[] = {{"install the new data", DefaultData, NewData},
                                    {"restore the default data", NewData, DefaultData}};
    for (const Direction& direction : directions) {
        SCOPED_TRACE(direction.what);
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
            const WriteResult result = WriteTable(Utf8(terrain), direction.to);
            _exit(SawOpenerWait() ? static_cast<int>(result) : kNoOpenerSeen);
        }
        close(paused[1]);
        char byte = 0;
        ASSERT_EQ(read(paused[0], &byte, 1), 1);
        close(paused[0]);

        const int opener = open(terrain.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(opener, 0);
        Bytes seen(switched.size());
        const auto size = static_cast<ssize_t>(seen.size());
        EXPECT_EQ(pread(opener, seen.data(), seen.size(), 0), size);
        close(opener);

        int status = 0;
        ASSERT_EQ(waitpid(switcher, &status, 0), switcher);
        ASSERT_TRUE(WIFEXITED(status)) << "the switch was ended by signal " << WTERMSIG(status);
        EXPECT_NE(WEXITSTATUS(status), kNoOpenerSeen) << "the switch never saw the opener wait";
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(WriteResult::Written));
        EXPECT_TRUE(seen == switched) << "the opener read a mix of the data sets";
    }
}
