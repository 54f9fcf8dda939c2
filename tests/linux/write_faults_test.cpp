// A switch under everything that can go wrong below it. This test program
// defines the system calls that a switch makes on the terrain file itself, so
// the core's calls come here first: each can be recorded, made to fail, made
// to kill the process, or slowed down, and otherwise goes on to the C library.
//
// - The order of a switch: the other rows, a sync, the probe row, a sync, the
//   close, on a file held locked.
// - A power cut at any point of that order, with any of the writes not yet
//   synced lost, as SQLite tests its journal: the probe never claims a
//   switch that is not on the disk in full.
// - Every call failing (EIO, ENOSPC) or the process being killed at its first,
//   middle and last use: the file stays truthful, and the same click again
//   completes the switch.
// - Two copies of the program switching opposite ways at once.
#include "target_file.h"

#include "temp_folder.h"
#include "terrain_maker.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

enum class Call { Open, Fstat, Flock, Pwrite, Fdatasync, Close };

const char* NameOf(Call call) {
    switch (call) {
    case Call::Open:
        return "open";
    case Call::Fstat:
        return "fstat";
    case Call::Flock:
        return "flock";
    case Call::Pwrite:
        return "pwrite";
    case Call::Fdatasync:
        return "fdatasync";
    case Call::Close:
        return "close";
    }
    return "?";
}

enum class Fault { None, Eio, Enospc, Kill };

// One thing that happened to the terrain file: a byte written at an offset,
// a sync, or the close.
struct Event {
    Call call;
    off_t offset = 0;
    unsigned char byte = 0;
};

// What the calls below do; set by one test at a time, in this process or in
// the child it forks.
struct Watch {
    std::string terrainPath; // calls on other files pass untouched
    int terrain = -1;        // its descriptor while open
    std::map<Call, int> made;
    std::vector<Event> events;
    Call failing = Call::Open;
    int failingOccurrence = 0; // 0: nothing fails
    Fault fault = Fault::None;
    std::size_t eventsBeforeFailure = 0;
    useconds_t writeDelay = 0;
    int firstWriteSignal = -1; // written to once the first byte is out
};

Watch g_watch;

// Counts a call on the terrain file and says whether it is the one to fail.
// A kill happens here and now, as a power cut would for the program.
bool Fails(Call call) {
    const int occurrence = ++g_watch.made[call];
    if (g_watch.failingOccurrence == 0 || call != g_watch.failing ||
        occurrence != g_watch.failingOccurrence) {
        return false;
    }
    g_watch.eventsBeforeFailure = g_watch.events.size();
    if (g_watch.fault == Fault::Kill) {
        std::raise(SIGKILL);
    }
    errno = g_watch.fault == Fault::Enospc ? ENOSPC : EIO;
    return true;
}

bool OnTerrain(int descriptor) { return descriptor >= 0 && descriptor == g_watch.terrain; }

template <typename Function> Function* Real(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

int WatchedOpen(const char* path, int flags, mode_t mode) {
    static auto* real = Real<int(const char*, int, ...)>("open");
    if (g_watch.terrainPath.empty() || g_watch.terrainPath != path) {
        return real(path, flags, mode);
    }
    if (Fails(Call::Open)) {
        return -1;
    }
    const int descriptor = real(path, flags, mode);
    g_watch.terrain = descriptor;
    return descriptor;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return WatchedOpen(path, flags, mode);
}

// With _FORTIFY_SOURCE, glibc's headers make an open whose flags are not
// known when it is compiled a call to __open_2, which checks that no mode is
// missing and opens; the terrain file's open is such a call. The name is
// glibc's.
int __open_2(const char* path, int flags) { // NOLINT(bugprone-reserved-identifier)
    return WatchedOpen(path, flags, 0);
}

int fstat(int descriptor, struct stat* status) {
    static auto* real = Real<int(int, struct stat*)>("fstat");
    return OnTerrain(descriptor) && Fails(Call::Fstat) ? -1 : real(descriptor, status);
}

int flock(int descriptor, int operation) {
    static auto* real = Real<int(int, int)>("flock");
    return OnTerrain(descriptor) && Fails(Call::Flock) ? -1 : real(descriptor, operation);
}

ssize_t pwrite(int descriptor, const void* buffer, size_t size, off_t offset) {
    static auto* real = Real<ssize_t(int, const void*, size_t, off_t)>("pwrite");
    if (!OnTerrain(descriptor)) {
        return real(descriptor, buffer, size, offset);
    }
    if (Fails(Call::Pwrite)) {
        return -1;
    }
    if (g_watch.writeDelay != 0) {
        usleep(g_watch.writeDelay);
    }
    const ssize_t written = real(descriptor, buffer, size, offset);
    if (written == 1) {
        g_watch.events.push_back(
            {Call::Pwrite, offset, *static_cast<const unsigned char*>(buffer)});
    }
    if (g_watch.firstWriteSignal >= 0) {
        const char ready = 1;
        // The parent, waiting for it, sees a signal that is not sent.
        [[maybe_unused]] const ssize_t sent = ::write(g_watch.firstWriteSignal, &ready, 1);
        g_watch.firstWriteSignal = -1;
    }
    return written;
}

int fdatasync(int descriptor) {
    static auto* real = Real<int(int)>("fdatasync");
    if (!OnTerrain(descriptor)) {
        return real(descriptor);
    }
    if (Fails(Call::Fdatasync)) {
        return -1;
    }
    const int result = real(descriptor);
    if (result == 0) {
        g_watch.events.push_back({Call::Fdatasync});
    }
    return result;
}

int close(int descriptor) {
    static auto* real = Real<int(int)>("close");
    if (!OnTerrain(descriptor)) {
        return real(descriptor);
    }
    g_watch.terrain = -1;
    // A failing close still releases the descriptor.
    const bool fails = Fails(Call::Close);
    const int result = real(descriptor);
    g_watch.events.push_back({Call::Close});
    return fails ? -1 : result;
}

} // extern "C"

namespace {

struct Direction {
    const char* what;
    const PatchTable& from;
    const PatchTable& to;
};

const Direction kDirections[] = {{"install the new data", DefaultData, NewData},
                                 {"restore the default data", NewData, DefaultData}};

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
    std::string Path() const { return Utf8(file_); }
    Bytes Read() const { return ReadFileBytes(file_); }
    const Bytes& Original() const { return original_; }
    const Bytes& Switched() const { return switched_; }

private:
    TempFolder folder_;
    std::filesystem::path file_;
    Bytes original_;
    Bytes switched_;
};

void StartWatching(const std::string& terrainPath) {
    g_watch = Watch{};
    g_watch.terrainPath = terrainPath;
}

WriteResult WatchedWrite(const Terrain& terrain, const PatchTable& table) {
    StartWatching(terrain.Path());
    const WriteResult result = WriteTable(terrain.Path(), table);
    g_watch.terrainPath.clear();
    return result;
}

// Runs body in a forked child and gives its exit code, or -signal when a
// signal ended it.
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string Describe(const std::vector<Event>& events) {
    std::string text;
    for (const Event& event : events) {
        text += NameOf(event.call);
        text += ' ';
    }
    return text;
}

} // namespace

TEST(SwitchOrder, OtherRowsThenASyncThenTheProbeThenASyncThenTheClose) {
    for (const Direction& direction : kDirections) {
        SCOPED_TRACE(direction.what);
        const Terrain terrain(direction.from, direction.to);
        ASSERT_EQ(WatchedWrite(terrain, direction.to), WriteResult::Written);

        std::vector<Event> expected;
        for (int row = 1; row < PatchEntryCount; ++row) {
            expected.push_back({Call::Pwrite, direction.to[row].Offset,
                                static_cast<unsigned char>(direction.to[row].Value)});
        }
        expected.push_back({Call::Fdatasync});
        expected.push_back({Call::Pwrite, direction.to[0].Offset,
                            static_cast<unsigned char>(direction.to[0].Value)});
        expected.push_back({Call::Fdatasync});
        expected.push_back({Call::Close});
        const auto same = [](const Event& a, const Event& b) {
            return a.call == b.call && a.offset == b.offset && a.byte == b.byte;
        };
        EXPECT_TRUE(std::ranges::equal(g_watch.events, expected, same)) << Describe(g_watch.events);
        // The file was locked for writing before the first byte went out.
        EXPECT_EQ(g_watch.made[Call::Flock], 1);
        EXPECT_EQ(terrain.Read(), terrain.Switched());
    }
}

// A power cut after any event of a real switch: the disk holds what was
// synced, and of the writes since the last sync any may be lost, in any
// combination, as the kernel writes dirty pages back in its own order.
TEST(PowerCut, AtNoPointDoesTheProbeClaimASwitchThatIsNotWholeOnTheDisk) {
    std::mt19937 random(2026);
    for (const Direction& direction : kDirections) {
        SCOPED_TRACE(direction.what);
        const Terrain terrain(direction.from, direction.to);
        ASSERT_EQ(WatchedWrite(terrain, direction.to), WriteResult::Written);
        const std::vector<Event> events = g_watch.events;
        // The disk at the table's positions; every write must fall on one,
        // so the rest of the file is the original throughout.
        using Image = std::map<off_t, unsigned char>;
        Image original;
        Image switched;
        for (const PatchEntry& row : direction.to) {
            original[row.Offset] = terrain.Original()[static_cast<std::size_t>(row.Offset)];
            switched[row.Offset] = terrain.Switched()[static_cast<std::size_t>(row.Offset)];
        }
        const off_t probe = direction.to[0].Offset;

        int imagesChecked = 0;
        for (std::size_t cut = 0; cut <= events.size(); ++cut) {
            Image synced = original;
            std::vector<const Event*> pending;
            for (std::size_t i = 0; i < cut; ++i) {
                if (events[i].call == Call::Pwrite) {
                    ASSERT_TRUE(original.contains(events[i].offset));
                    pending.push_back(&events[i]);
                } else if (events[i].call == Call::Fdatasync) {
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

TEST(WriteFaults, AFailureOrAKillAnywhereLeavesATruthfulFileThatOneMoreClickCompletes) {
    for (const Direction& direction : kDirections) {
        SCOPED_TRACE(direction.what);
        const Terrain terrain(direction.from, direction.to);
        const bool toNew = &direction.to == &NewData;
        ASSERT_EQ(WatchedWrite(terrain, direction.to), WriteResult::Written);
        const std::map<Call, int> made = g_watch.made;

        for (const auto& [madeCall, count] : made) {
            const Call call = madeCall; // a lambda below takes it, which a binding cannot be
            const std::set<int> occurrences = {1, (count + 1) / 2, count};
            for (const int occurrence : occurrences) {
                for (const Fault fault : {Fault::Eio, Fault::Enospc, Fault::Kill}) {
                    SCOPED_TRACE(std::string(NameOf(call)) + " #" + std::to_string(occurrence) +
                                 (fault == Fault::Kill     ? " killed"
                                  : fault == Fault::Enospc ? " ENOSPC"
                                                           : " EIO"));
                    terrain.Reset();
                    const int outcome = InChild([&] {
                        StartWatching(terrain.Path());
                        g_watch.failing = call;
                        g_watch.failingOccurrence = occurrence;
                        g_watch.fault = fault;
                        const WriteResult result = WriteTable(terrain.Path(), direction.to);
                        // A failed sync stops the switch before the probe row.
                        const auto afterFailure =
                            g_watch.events.begin() +
                            static_cast<std::ptrdiff_t>(g_watch.eventsBeforeFailure);
                        const bool probeWrittenAfterFailedSync =
                            call == Call::Fdatasync &&
                            std::any_of(afterFailure, g_watch.events.end(),
                                        [&](const Event& event) {
                                            return event.call == Call::Pwrite &&
                                                   event.offset == direction.to[0].Offset;
                                        });
                        return probeWrittenAfterFailedSync ? 100 : static_cast<int>(result);
                    });
                    if (fault == Fault::Kill) {
                        EXPECT_EQ(outcome, -SIGKILL);
                    } else {
                        EXPECT_NE(outcome, 100) << "the probe row was written after a failed sync";
                        EXPECT_NE(outcome, static_cast<int>(WriteResult::Written));
                    }

                    const Bytes after = terrain.Read();
                    ASSERT_EQ(after.size(), terrain.Original().size());
                    if (ProbeInstalled(terrain.Path()) == toNew) {
                        EXPECT_EQ(after, terrain.Switched())
                            << "the probe shows a switch that did not complete";
                    }
                    // The button of the interrupted switch is still enabled,
                    // and the same click completes it.
                    ASSERT_EQ(WriteTable(terrain.Path(), direction.to), WriteResult::Written);
                    EXPECT_EQ(terrain.Read(), terrain.Switched());
                }
            }
        }
    }
}

TEST(TwoCopies, SwitchingOppositeWaysAtOnceLeaveAWholeFile) {
    const Terrain terrain(DefaultData, NewData);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The first copy installs the new data slowly, a byte every 10 ms.
    const pid_t slow = fork();
    if (slow == 0) {
        ::close(ready[0]);
        StartWatching(terrain.Path());
        g_watch.writeDelay = 10000;
        g_watch.firstWriteSignal = ready[1];
        _exit(static_cast<int>(WriteTable(terrain.Path(), NewData)));
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    // Meanwhile the second restores the default data.
    const WriteResult second = WriteTable(terrain.Path(), DefaultData);
    int status = 0;
    waitpid(slow, &status, 0);

    EXPECT_EQ(second, WriteResult::CouldNotOpen);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(WriteResult::Written));
    EXPECT_EQ(terrain.Read(), terrain.Switched());
    EXPECT_TRUE(ProbeInstalled(terrain.Path()));
}
