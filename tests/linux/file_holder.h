// Another process holding a file in one of the ways a program can: for the
// tests of who keeps a switch from writing.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>

enum class Holder {
    Nobody,
    Reader,
    Writer,
    MapOnly,               // mapped, its descriptor closed
    WritableMapOnly,       // mapped shared for writing, its descriptor closed
    ThreadWithOwnTable,    // a thread's own descriptor table (unshare CLONE_FILES)
    ThreadAfterMainExits,  // a thread that outlives the process's first thread
    OtherUsersReader,      // a reader running as nobody: needs root
    InFlight,              // sent over a unix socket, unreceived, its descriptor closed
    RegisteredWithIoUring, // a file of an io_uring instance, its descriptor closed
    ReaderOfAHardLink,     // a reader of the file under another name of its own
};

inline constexpr uid_t kNobody = 65534;

// A process that holds the file as the holder kind says, from construction
// until it is ended with the Hold. Holder::Nobody starts none.
class Hold {
public:
    Hold(Holder holder, const std::filesystem::path& file);
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

    // True once the file is held as asked (always, for Holder::Nobody);
    // false also where the system has no way to hold it so (io_uring off).
    [[nodiscard]] bool Held() const { return held_; }
    [[nodiscard]] pid_t Process() const { return process_; }

private:
    pid_t process_ = -1;
    bool held_ = false;
};

// Runs body in a forked child; gives its exit code, or -signal.
int InChild(const std::function<int()>& body);
