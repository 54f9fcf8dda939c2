// Who may hold the terrain file while a click switches it, and what the click
// does: it writes only when no other process has the file open or mapped,
// however that process holds it, whoever it runs as, and wherever the program
// itself runs, as the kernel's lease tells. Where the kernel grants the
// program no lease (it is not the file's owner and lacks CAP_LEASE), nothing
// is written, though nobody holds the file. A holder's read lease is broken
// only by a click that will write.
//
// Run as root, every row runs; run as another user, the rows that need a
// second user are passed over, and the test says which.
#include "target_file.h"

#include "file_holder.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Program {
    Plain,
    InPidNamespace,     // a PID namespace and /proc of its own, as in a sandbox
    ShortOfDescriptors, // no more than a few descriptors left to open
    WithoutLease,       // root without CAP_LEASE, the file another user's
    UserNotOwner,       // nobody, the file root's but writable by all
};

bool NeedsRoot(Holder holder, Program program) {
    return holder == Holder::OtherUsersReader || program == Program::WithoutLease ||
           program == Program::UserNotOwner;
}

// An exit code the rows' results cannot be: the program could not be put
// where the row says.
constexpr int kCannotSetUp = 200;

bool DropLeaseRight() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    const unsigned int bit = 1U << (CAP_LEASE % 32);
    data[CAP_LEASE / 32].effective &= ~bit;
    data[CAP_LEASE / 32].permitted &= ~bit;
    return syscall(SYS_capset, &header, data) == 0;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file.flush());
}

// A PID namespace and a mount namespace of the process's own, with its own
// /proc: as root, or as a user through a user namespace mapping it to root.
// The switch runs in the namespace's first process.
int InPidNamespace(const std::function<int()>& body) {
    const uid_t user = geteuid();
    const gid_t group = getegid();
    const int flags = CLONE_NEWPID | CLONE_NEWNS | (user == 0 ? 0 : CLONE_NEWUSER);
    if (unshare(flags) != 0) {
        return kCannotSetUp;
    }
    if (user != 0 && (!WriteText("/proc/self/setgroups", "deny") ||
                      !WriteText("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
                      !WriteText("/proc/self/gid_map", "0 " + std::to_string(group) + " 1"))) {
        return kCannotSetUp;
    }
    return InChild([&] {
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("proc", "/proc", "proc", 0, nullptr) != 0) {
            return kCannotSetUp;
        }
        return body();
    });
}

// Leaves only `left` descriptors to open, and runs body.
int ShortOfDescriptors(int left, const std::function<int()>& body) {
    const rlimit limit{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return kCannotSetUp;
    }
    std::vector<int> taken;
    for (int descriptor; (descriptor = dup(STDIN_FILENO)) >= 0;) {
        taken.push_back(descriptor);
    }
    for (int i = 0; i < left && !taken.empty(); ++i) {
        close(taken.back());
        taken.pop_back();
    }
    return body();
}

// Every number of descriptors left, from none to a handful: each must refuse
// alike, else the first that does not is the result.
int EachShortOfDescriptors(const std::function<int()>& body, int expected) {
    for (int left = 0; left <= 6; ++left) {
        const int outcome = InChild([&] { return ShortOfDescriptors(left, body); });
        if (outcome != expected) {
            return outcome;
        }
    }
    return expected;
}

int RunProgram(Program program, const TargetLocation& path) {
    const auto write = [&] { return static_cast<int>(WriteTable(path, NewData)); };
    const int refused = static_cast<int>(WriteResult::CouldNotOpen);
    switch (program) {
    case Program::Plain:
        return InChild(write);
    case Program::InPidNamespace:
        return InChild([&] { return InPidNamespace(write); });
    case Program::ShortOfDescriptors:
        return EachShortOfDescriptors(write, refused);
    case Program::WithoutLease:
        return InChild([&] { return DropLeaseRight() ? write() : kCannotSetUp; });
    case Program::UserNotOwner:
        return InChild(
            [&] { return setgid(kNobody) == 0 && setuid(kNobody) == 0 ? write() : kCannotSetUp; });
    }
    return kCannotSetUp;
}

} // namespace

TEST(Holders, AClickWritesOnlyWhenNoOtherProcessHasTheFileOpenOrMapped) {
    struct Case {
        const char* what;
        Holder holder;
        Program program;
        WriteResult result;
    };
    const WriteResult written = WriteResult::Written;
    const WriteResult refused = WriteResult::CouldNotOpen;
    const Case cases[] = {
        {"nobody", Holder::Nobody, Program::Plain, written},
        {"a reader", Holder::Reader, Program::Plain, refused},
        {"a writer", Holder::Writer, Program::Plain, refused},
        {"a map only", Holder::MapOnly, Program::Plain, refused},
        {"a thread with its own descriptor table", Holder::ThreadWithOwnTable, Program::Plain,
         refused},
        {"a thread after its first thread exited", Holder::ThreadAfterMainExits, Program::Plain,
         refused},
        {"nobody, the program in a PID namespace", Holder::Nobody, Program::InPidNamespace,
         written},
        {"a reader outside the program's PID namespace", Holder::Reader, Program::InPidNamespace,
         refused},
        {"a reader, the program short of descriptors", Holder::Reader, Program::ShortOfDescriptors,
         refused},
        {"another user's reader", Holder::OtherUsersReader, Program::Plain, refused},
        {"a descriptor in flight over a socket", Holder::InFlight, Program::Plain, refused},
        {"a file registered with io_uring", Holder::RegisteredWithIoUring, Program::Plain, refused},
        {"a reader of a hard link under another name", Holder::ReaderOfAHardLink, Program::Plain,
         refused},
        // No lease granted: nothing is written, though nobody holds the file.
        {"nobody, root without CAP_LEASE on another user's file", Holder::Nobody,
         Program::WithoutLease, refused},
        {"nobody, a user on a file of another owner's", Holder::Nobody, Program::UserNotOwner,
         refused},
    };
    std::string passedOver;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto passOver = [&](const std::string& why) {
            passedOver += std::string(passedOver.empty() ? "" : "; ") + c.what + " (" + why + ")";
        };
        if (NeedsRoot(c.holder, c.program) && geteuid() != 0) {
            passOver("needs root");
            continue;
        }
        TempFolder folder;
        fs::permissions(folder.Path(), fs::perms(0755));
        const fs::path file = folder.Path() / "qtv7eur.lcf";
        const Bytes original = MakeTerrainFile(file, DefaultData, kTerrainFileSize, 23);
        // Where root is to be no owner of the file, or nobody a writer of root's.
        if (c.program == Program::WithoutLease) {
            ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
        }
        if (c.program == Program::UserNotOwner) {
            fs::permissions(file, fs::perms(0666));
        }
        const Hold hold(c.holder, file);
        if (!hold.Held() && c.holder == Holder::RegisteredWithIoUring) {
            passOver("io_uring is not offered here");
            continue;
        }
        ASSERT_TRUE(hold.Held());

        const int outcome = RunProgram(c.program, TargetAt(file));
        if (outcome == kCannotSetUp) {
            passOver("not allowed here");
            continue;
        }
        EXPECT_EQ(outcome, static_cast<int>(c.result));
        Bytes expected = original;
        if (c.result == WriteResult::Written) {
            ApplyTable(expected, NewData);
        }
        EXPECT_EQ(ReadFileBytes(file), expected);
    }
    if (!passedOver.empty()) {
        std::cout << "Rows passed over: " << passedOver << "\n";
    }
}

namespace {

volatile std::sig_atomic_t leaseBroken = 0;

void NoteLeaseBroken(int /*signal*/) { leaseBroken = 1; }

} // namespace

// A program that takes a read lease after the dialog has looked, as a file
// server's client may: the click finds it in the way and writes nothing, and
// never opens the file to write it, which would break the lease (the kernel
// would tell its holder with SIGIO, and take the lease back).
TEST(Holders, ARefusedClickLeavesAReadLeaseUnbroken) {
    TempFolder folder;
    const fs::path file = folder.Path() / "qtv7eur.lcf";
    const Bytes original = MakeTerrainFile(file, DefaultData, kTerrainFileSize, 37);
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(ready[0]);
        close(done[1]);
        std::signal(SIGIO, NoteLeaseBroken);
        const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const char leased = descriptor >= 0 && fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0 ? 1 : 0;
        if (write(ready[1], &leased, 1) != 1 || leased == 0) {
            _exit(1);
        }
        char byte = 0;
        while (read(done[0], &byte, 1) != 0 && leaseBroken == 0) {
        }
        _exit(leaseBroken != 0 ? 2 : 0);
    }
    close(ready[1]);
    close(done[0]);
    char leased = 0;
    const bool held = read(ready[0], &leased, 1) == 1 && leased == 1;
    close(ready[0]);
    const SwitchOutcome outcome = held ? SwitchTarget(TargetAt(file), NewData) : SwitchOutcome{};
    close(done[1]);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(held) << "the kernel gave the holder no read lease";
    EXPECT_EQ(outcome.Result, WriteResult::CouldNotOpen);
    EXPECT_EQ(outcome.Block, SwitchBlock::InUse);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the click broke the holder's read lease";
    EXPECT_EQ(ReadFileBytes(file), original);
}
