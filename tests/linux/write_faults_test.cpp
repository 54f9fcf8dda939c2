// A switch under everything that can go wrong below it. This test program
// defines the system calls that a switch makes on the terrain file itself, so
// the core's calls come here first: each can be recorded, made to fail, made
// to kill the process, or slowed down, and otherwise goes on to the C library.
// The terrain file is told by its inode, whatever name or descriptor it is
// opened by.
//
// - The order of a switch: the look at the file and its open, the lock and the
//   lease, the 137 positions read, the other rows, a sync, the probe row, a
//   sync, the lease let go, the close.
// - A power cut at any point of that order, with any of the writes not yet
//   synced lost, as SQLite tests its journal: the probe never claims a
//   switch that is not on the disk in full.
// - Every call failing (EIO, ENOSPC) or the process being killed at its first,
//   middle and last use: the file stays truthful, and the same click again
//   completes the switch.
// - Another process opening the file part way through a switch: it waits,
//   and then reads one whole data set, and the switch goes on undisturbed.
// - Two copies of the program switching opposite ways at once.
#include "target_file.h"

#include "temp_folder.h"
#include "terrain_maker.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Call { Open, Fstat, Close, Flock, Fcntl, Pread, Pwrite, Fdatasync };

const char* NameOf(Call call) {
    switch (call) {
    case Call::Open:
        return "open";
    case Call::Fstat:
        return "fstat";
    case Call::Close:
        return "close";
    case Call::Flock:
        return "flock";
    case Call::Fcntl:
        return "fcntl";
    case Call::Pread:
        return "pread";
    case Call::Pwrite:
        return "pwrite";
    case Call::Fdatasync:
        return "fdatasync";
    }
    return "?";
}

enum class Fault { None, Eio, Enospc, Kill };

// One call made on the terrain file: with the offset (and for a write the
// byte) of a read or a write, and the lease asked for by an fcntl.
struct Event {
    Call call;
    off_t offset = 0;
    unsigned char byte = 0;
    long lease = 0;
};

// What the calls below do; set by one test at a time, in this process or in
// the child it forks.
struct Watch {
    bool watching = false;
    dev_t device = 0; // the terrain file's; calls on other files pass untouched
    ino_t inode = 0;
    std::set<int> terrain; // its descriptors while open
    std::map<Call, int> made;
    std::vector<Event> events;
    Call failing = Call::Open;
    int failingOccurrence = 0; // 0: nothing fails
    Fault fault = Fault::None;
    std::size_t eventsBeforeFailure = 0;
    useconds_t writeDelay = 0;
    int firstWriteSignal = -1; // written to once the first byte is out
    int pauseAfterWrite = 0;   // 0: no pause; else after this many bytes written
    int pausedSignal = -1;     // written to when the pause begins
    bool sawOpenerWait = false;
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

bool OnTerrain(int descriptor) { return g_watch.terrain.contains(descriptor); }

template <typename Function> Function* Real(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

int RealFstat(int descriptor, struct stat* status) {
    static auto* real = Real<int(int, struct stat*)>("fstat");
    return real(descriptor, status);
}

int RealClose(int descriptor) {
    static auto* real = Real<int(int)>("close");
    return real(descriptor);
}

long RealFcntl(int descriptor, int command, long argument) {
    static auto* real = Real<int(int, int, ...)>("fcntl");
    return real(descriptor, command, argument);
}

// What an open of any kind gave: a descriptor of the terrain file is
// watched from now on, and may be made to fail, in which case it is closed
// again.
int Opened(int descriptor) {
    struct stat status {};
    if (!g_watch.watching || descriptor < 0 || RealFstat(descriptor, &status) != 0 ||
        status.st_dev != g_watch.device || status.st_ino != g_watch.inode) {
        return descriptor;
    }
    if (Fails(Call::Open)) {
        const int error = errno;
        RealClose(descriptor);
        errno = error;
        return -1;
    }
    g_watch.terrain.insert(descriptor);
    g_watch.events.push_back({Call::Open});
    return descriptor;
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
}

// The pause of a switch between two writes: it goes on once another process
// waits to open the file, which the kernel shows as the lease being broken
// (to a read lease, for a reader), or after 10 seconds without one.
void PauseForAnOpener(int descriptor) {
    const char paused = 1;
    static_cast<void>(::write(g_watch.pausedSignal, &paused, 1));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (RealFcntl(descriptor, F_GETLEASE, 0) == F_RDLCK) {
            g_watch.sawOpenerWait = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static auto* real = Real<int(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Opened(real(path, flags, mode));
}

int openat(int folder, const char* path, int flags, ...) {
    static auto* real = Real<int(int, const char*, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Opened(real(folder, path, flags, mode));
}

// The C library has no openat2 of its own: the program makes the system call.
long syscall(long number, ...) noexcept {
    static auto* real = Real<long(long, ...)>("syscall");
    va_list arguments;
    va_start(arguments, number);
    long argument[6];
    for (long& each : argument) {
        each = va_arg(arguments, long);
    }
    va_end(arguments);
    const long result =
        real(number, argument[0], argument[1], argument[2], argument[3], argument[4], argument[5]);
    return number == SYS_openat2 ? Opened(static_cast<int>(result)) : result;
}

int fstat(int descriptor, struct stat* status) {
    if (!OnTerrain(descriptor)) {
        return RealFstat(descriptor, status);
    }
    if (Fails(Call::Fstat)) {
        return -1;
    }
    g_watch.events.push_back({Call::Fstat});
    return RealFstat(descriptor, status);
}

int flock(int descriptor, int operation) {
    static auto* real = Real<int(int, int)>("flock");
    if (!OnTerrain(descriptor)) {
        return real(descriptor, operation);
    }
    if (Fails(Call::Flock)) {
        return -1;
    }
    g_watch.events.push_back({Call::Flock});
    return real(descriptor, operation);
}

// Only the lease is the program's fcntl on the terrain file.
int fcntl(int descriptor, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    const long argument = va_arg(arguments, long);
    va_end(arguments);
    if (!OnTerrain(descriptor) || command != F_SETLEASE) {
        return static_cast<int>(RealFcntl(descriptor, command, argument));
    }
    if (Fails(Call::Fcntl)) {
        return -1;
    }
    Event event{Call::Fcntl};
    event.lease = argument;
    g_watch.events.push_back(event);
    return static_cast<int>(RealFcntl(descriptor, command, argument));
}

ssize_t pread(int descriptor, void* buffer, size_t size, off_t offset) {
    static auto* real = Real<ssize_t(int, void*, size_t, off_t)>("pread");
    if (!OnTerrain(descriptor)) {
        return real(descriptor, buffer, size, offset);
    }
    if (Fails(Call::Pread)) {
        return -1;
    }
    g_watch.events.push_back({Call::Pread, offset});
    return real(descriptor, buffer, size, offset);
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
        static_cast<void>(::write(g_watch.firstWriteSignal, &ready, 1));
        g_watch.firstWriteSignal = -1;
    }
    if (g_watch.pauseAfterWrite != 0 && g_watch.made[Call::Pwrite] == g_watch.pauseAfterWrite) {
        PauseForAnOpener(descriptor);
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
    if (!OnTerrain(descriptor)) {
        return RealClose(descriptor);
    }
    g_watch.terrain.erase(descriptor);
    // A failing close still releases the descriptor.
    const bool fails = Fails(Call::Close);
    const int result = RealClose(descriptor);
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
    struct stat status {};
    ASSERT_EQ(stat(terrainPath.c_str(), &status), 0);
    g_watch.device = status.st_dev;
    g_watch.inode = status.st_ino;
    g_watch.watching = true;
}

WriteResult WatchedWrite(const Terrain& terrain, const PatchTable& table) {
    StartWatching(terrain.Path());
    const WriteResult result = WriteTable(terrain.Path(), table);
    g_watch.watching = false;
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

TEST(SwitchOrder, LookOpenLockLeaseReadThenRowsSyncProbeSyncThenReleaseClose) {
    for (const Direction& direction : kDirections) {
        SCOPED_TRACE(direction.what);
        const Terrain terrain(direction.from, direction.to);
        ASSERT_EQ(WatchedWrite(terrain, direction.to), WriteResult::Written);

        const auto write = [](const PatchEntry& row) {
            return Event{Call::Pwrite, row.Offset, static_cast<unsigned char>(row.Value)};
        };
        // The look (a descriptor that opens nothing), the open through it, the
        // check that both are the same file, and the look's descriptor closed.
        std::vector<Event> expected = {{Call::Open},  {Call::Fstat}, {Call::Open},
                                       {Call::Fstat}, {Call::Close}, {Call::Flock}};
        expected.push_back({.call = Call::Fcntl, .lease = F_WRLCK});
        for (const PatchEntry& row : direction.to) {
            expected.push_back({Call::Pread, row.Offset});
        }
        for (int row = 1; row < PatchEntryCount; ++row) {
            expected.push_back(write(direction.to[row]));
        }
        expected.push_back({Call::Fdatasync});
        expected.push_back(write(direction.to[0]));
        expected.push_back({Call::Fdatasync});
        expected.push_back({.call = Call::Fcntl, .lease = F_UNLCK});
        expected.push_back({Call::Close});
        const auto same = [](const Event& a, const Event& b) {
            return a.call == b.call && a.offset == b.offset && a.byte == b.byte &&
                   a.lease == b.lease;
        };
        EXPECT_TRUE(std::ranges::equal(g_watch.events, expected, same)) << Describe(g_watch.events);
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

// A process that opens the file while a switch is part way, paused between
// two writes: a host starting, or another copy of the program reading its
// status. Its open waits until the switch is whole, and it then sees one
// whole data set; the switch goes on, undisturbed by the signal that tells
// it someone waits.
TEST(OpenerDuringASwitch, WaitsAndThenSeesOneWholeDataSet) {
    struct Opener {
        const char* what;
        // True when what it saw is the switch done.
        std::function<bool(const Terrain&, const Direction&)> seesTheSwitchDone;
    };
    const Opener openers[] = {
        {"a host reading the file",
         [](const Terrain& terrain, const Direction&) {
             const int opener = open(terrain.Path().c_str(), O_RDONLY | O_CLOEXEC);
             Bytes seen(terrain.Original().size());
             const auto size = static_cast<ssize_t>(seen.size());
             const bool read = opener >= 0 && pread(opener, seen.data(), seen.size(), 0) == size;
             ::close(opener);
             return read && seen == terrain.Switched();
         }},
        {"another copy's probe",
         [](const Terrain& terrain, const Direction& direction) {
             return ProbeInstalled(terrain.Path()) == (&direction.to == &NewData);
         }},
    };
    constexpr int kNoOpenerSeen = 100;
    for (const Opener& opener : openers) {
        for (const Direction& direction : kDirections) {
            SCOPED_TRACE(std::string(opener.what) + ", " + direction.what);
            const Terrain terrain(direction.from, direction.to);
            int paused[2];
            ASSERT_EQ(pipe(paused), 0);
            const pid_t switcher = fork();
            if (switcher == 0) {
                ::close(paused[0]);
                StartWatching(terrain.Path());
                g_watch.pauseAfterWrite = PatchEntryCount / 2;
                g_watch.pausedSignal = paused[1];
                const WriteResult result = WriteTable(terrain.Path(), direction.to);
                _exit(g_watch.sawOpenerWait ? static_cast<int>(result) : kNoOpenerSeen);
            }
            ::close(paused[1]);
            char byte = 0;
            ASSERT_EQ(read(paused[0], &byte, 1), 1);
            ::close(paused[0]);

            EXPECT_TRUE(opener.seesTheSwitchDone(terrain, direction))
                << "the opener saw the switch part way, or not at all";

            int status = 0;
            ASSERT_EQ(waitpid(switcher, &status, 0), switcher);
            ASSERT_TRUE(WIFEXITED(status)) << "the switch was ended by signal " << WTERMSIG(status);
            EXPECT_NE(WEXITSTATUS(status), kNoOpenerSeen) << "the switch never saw the opener wait";
            EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(WriteResult::Written));
            EXPECT_EQ(terrain.Read(), terrain.Switched());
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
