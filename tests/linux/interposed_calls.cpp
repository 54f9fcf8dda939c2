// The C library's file calls, interposed for the write fault tests: the test
// program defines them itself, so that the file object's calls (and the
// C library's own, through the same names) come here first, and go on to
// the C library's through dlsym. The terrain file is told by its inode,
// whatever name or descriptor it is opened by (its look and then its open
// through /proc/self/fd, beneath its folder or not).
#include "call_watch.h"
#include "child_process.h"
#include "opener_wait.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <set>
#include <thread>

namespace {

constinit dev_t g_device = 0; // the watched file's
constinit ino_t g_inode = 0;

// Its descriptors while open.
std::set<int>& Descriptors() {
    static std::set<int>* const descriptors = new std::set<int>;
    return *descriptors;
}

bool OnTerrain(int descriptor) { return Watching() && Descriptors().contains(descriptor); }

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

bool Fails(const char* call) {
    const Fault fault = FaultOf(call);
    if (fault == Fault::None) {
        return false;
    }
    errno = fault == Fault::Full ? ENOSPC : EIO;
    return true;
}

// What an open of any kind gave: a descriptor of the terrain file is
// watched from now on, and may be made to fail, in which case it is closed
// again.
int Opened(int descriptor) {
    struct stat status {};
    if (!Watching() || descriptor < 0 || RealFstat(descriptor, &status) != 0 ||
        status.st_dev != g_device || status.st_ino != g_inode) {
        return descriptor;
    }
    if (Fails("open")) {
        const int error = errno;
        RealClose(descriptor);
        errno = error;
        return -1;
    }
    Descriptors().insert(descriptor);
    Record({"open"});
    return descriptor;
}

// A pause of the switch, after this many writes; and whether another
// process was seen to wait in its open meanwhile.
constinit int g_pauseAfterWrites = 0;
constinit int g_pausedSignal = -1;
constinit bool g_sawOpenerWait = false;

// Goes on once another process waits to open the file, which the kernel
// shows as the lease broken (to a read lease, for a reader), or after 10
// seconds without one.
void PauseForAnOpener(int descriptor) {
    const char paused = 1;
    if (write(g_pausedSignal, &paused, 1) != 1) {
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (RealFcntl(descriptor, F_GETLEASE, 0) == F_RDLCK) {
            g_sawOpenerWait = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
}

int RealOpen(const char* path, int flags, mode_t mode) {
    static auto* real = Real<int(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int RealOpenat(int folder, const char* path, int flags, mode_t mode) {
    static auto* real = Real<int(int, const char*, int, ...)>("openat");
    return real(folder, path, flags, mode);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Opened(RealOpen(path, flags, mode));
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Opened(RealOpenat(folder, path, flags, mode));
}

// With _FORTIFY_SOURCE, glibc's headers make an open whose flags are not
// known when it is compiled a call to these, which check that no mode is
// missing and open. The names are glibc's.
int __open_2(const char* path, int flags) { // NOLINT(bugprone-reserved-identifier)
    return Opened(RealOpen(path, flags, 0));
}

int __openat_2(int folder, const char* path, int flags) { // NOLINT(bugprone-reserved-identifier)
    return Opened(RealOpenat(folder, path, flags, 0));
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

int statx(int descriptor, const char* path, int flags, unsigned int mask, struct statx* status) {
    static auto* real = Real<int(int, const char*, int, unsigned int, struct statx*)>("statx");
    if (!OnTerrain(descriptor) || path[0] != '\0') {
        return real(descriptor, path, flags, mask, status);
    }
    if (Fails("statx")) {
        return -1;
    }
    Record({"statx"});
    return real(descriptor, path, flags, mask, status);
}

int fstatfs(int descriptor, struct statfs* status) {
    static auto* real = Real<int(int, struct statfs*)>("fstatfs");
    if (!OnTerrain(descriptor)) {
        return real(descriptor, status);
    }
    if (Fails("fstatfs")) {
        return -1;
    }
    Record({"fstatfs"});
    return real(descriptor, status);
}

int flock(int descriptor, int operation) {
    static auto* real = Real<int(int, int)>("flock");
    if (!OnTerrain(descriptor)) {
        return real(descriptor, operation);
    }
    if (Fails("flock")) {
        return -1;
    }
    Record({"flock"});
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
    if (Fails("fcntl")) {
        return -1;
    }
    Record({.call = "fcntl", .asked = argument});
    return static_cast<int>(RealFcntl(descriptor, command, argument));
}

ssize_t pread(int descriptor, void* buffer, size_t size, off_t offset) {
    static auto* real = Real<ssize_t(int, void*, size_t, off_t)>("pread");
    if (!OnTerrain(descriptor)) {
        return real(descriptor, buffer, size, offset);
    }
    if (Fails("pread")) {
        return -1;
    }
    Record({"pread", Happened::Read, offset});
    return real(descriptor, buffer, size, offset);
}

ssize_t pwrite(int descriptor, const void* buffer, size_t size, off_t offset) {
    static auto* real = Real<ssize_t(int, const void*, size_t, off_t)>("pwrite");
    if (!OnTerrain(descriptor)) {
        return real(descriptor, buffer, size, offset);
    }
    if (Fails("pwrite")) {
        return -1;
    }
    BeforeWrite();
    const ssize_t written = real(descriptor, buffer, size, offset);
    if (written == 1) {
        Record({"pwrite", Happened::Write, offset, *static_cast<const unsigned char*>(buffer)});
    }
    if (g_pauseAfterWrites != 0 && TheWatch().made["pwrite"] == g_pauseAfterWrites) {
        PauseForAnOpener(descriptor);
    }
    return written;
}

int fdatasync(int descriptor) {
    static auto* real = Real<int(int)>("fdatasync");
    if (!OnTerrain(descriptor)) {
        return real(descriptor);
    }
    if (Fails("fdatasync")) {
        return -1;
    }
    const int result = real(descriptor);
    if (result == 0) {
        Record({"fdatasync", Happened::Sync});
    }
    return result;
}

int close(int descriptor) {
    if (!OnTerrain(descriptor)) {
        return RealClose(descriptor);
    }
    Descriptors().erase(descriptor);
    // A failing close still releases the descriptor.
    const bool fails = Fails("close");
    const int result = RealClose(descriptor);
    Record({"close"});
    return fails ? -1 : result;
}

} // extern "C"

void PauseAfterWrites(int writes, int pausedSignal) {
    g_pauseAfterWrites = writes;
    g_pausedSignal = pausedSignal;
    g_sawOpenerWait = false;
}

bool SawOpenerWait() { return g_sawOpenerWait; }

bool IdentifyWatchedFile(const std::string& path) {
    Descriptors().clear();
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    g_device = status.st_dev;
    g_inode = status.st_ino;
    return true;
}

std::vector<Event> CallsBeforeTheReads() {
    // The look (a descriptor that opens nothing); a look's checks on a
    // descriptor open for reading only, its file system among them, the
    // trial lease taken and let go on it, and that descriptor closed; the
    // open to write, the check that it is the same file, the look's
    // descriptor closed, then the lock against other copies and the lease
    // against everyone else.
    return {{"open"},
            {"statx"},
            {"open"},
            {"statx"},
            {"fstatfs"},
            {.call = "fcntl", .asked = F_WRLCK},
            {.call = "fcntl", .asked = F_UNLCK},
            {"close"},
            {"open"},
            {"statx"},
            {"close"},
            {"flock"},
            {.call = "fcntl", .asked = F_WRLCK}};
}

std::vector<Event> CallsAfterTheLastSync() {
    // The lease let go, so that an open waiting for it finds the switch whole.
    return {{.call = "fcntl", .asked = F_UNLCK}, {"close"}};
}

void KillThisProcess() {
    std::raise(SIGKILL);
    _exit(kKilledStatus); // never reached: SIGKILL cannot be caught
}

void SleepMilliseconds(int milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }
