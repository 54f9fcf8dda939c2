#include "file_holder.h"

#include <fcntl.h>
#include <linux/io_uring.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Exit codes are 0 to 255 and a signal gives its negative, such as -9, so -1000 cannot be mistaken
// for either.
int WaitFor(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return -1000;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

char StateOf(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // The state letter follows the parenthesised program name, which may itself contain ") ", so
    // the last match counts: "42 (a) b) Z 1" gives Z.
    const auto end = text.rfind(") ");
    return end == std::string::npos ? '?' : text[end + 2];
}

// Tells the test the file is held; a holder that cannot tell it ends, and
// the test reads that it holds nothing.
void Ready(int ready) {
    const char byte = 1;
    if (write(ready, &byte, 1) != 1) {
        _exit(1);
    }
}

[[noreturn]] void WaitForever() {
    for (;;) {
        pause();
    }
}

[[noreturn]] void HoldInThread(const fs::path& file, int ready, bool ownTable) {
    std::thread([&file, ready, ownTable] {
        // The table is split off before the open; the other way round, the first thread's table
        // would list the file too.
        if ((ownTable && unshare(CLONE_FILES) != 0) || open(file.c_str(), O_RDONLY) < 0) {
            _exit(1);
        }
        Ready(ready);
        WaitForever();
    }).detach();
    if (!ownTable) {
        // This thread alone, and nothing unwound: the objects of the test
        // above it are the parent's.
        syscall(SYS_exit, 0);
    }
    WaitForever();
}

// Sends the descriptor over a socket that keeps it unreceived, and closes
// it: the file is then open only in the socket's queue.
bool SendAway(int descriptor) {
    // Neither socket is closed on success: closing them would discard the queued message and with
    // it the hold. A failed open arrives as -1, which sendmsg refuses.
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0) {
        return false;
    }
    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    return sendmsg(sockets[0], &message, 0) == 1 && close(descriptor) == 0;
}

// Registers the descriptor with an io_uring instance kept open, and closes
// it: the file is then open only among the instance's files.
bool RegisterWithIoUring(int descriptor) {
    io_uring_params parameters{};
    // The ring stays open because its registered files are released with it. A failed open ends in
    // false at the latest when close refuses -1.
    const long ring = syscall(SYS_io_uring_setup, 1, &parameters);
    return ring >= 0 &&
           syscall(SYS_io_uring_register, ring, IORING_REGISTER_FILES, &descriptor, 1) == 0 &&
           close(descriptor) == 0;
}

[[noreturn]] void HoldAs(Holder holder, const fs::path& file, int ready) {
    switch (holder) {
    case Holder::OtherUsersReader:
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(1);
        }
        [[fallthrough]];
    case Holder::Reader:
    case Holder::Writer:
        if (open(file.c_str(), holder == Holder::Writer ? O_RDWR : O_RDONLY) < 0) {
            _exit(1);
        }
        break;
    case Holder::MapOnly:
    case Holder::WritableMapOnly: {
        const bool writable = holder == Holder::WritableMapOnly;
        const int descriptor = open(file.c_str(), writable ? O_RDWR : O_RDONLY);
        const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
        if (descriptor < 0 ||
            mmap(nullptr, 4096, protection, MAP_SHARED, descriptor, 0) == MAP_FAILED) {
            _exit(1);
        }
        close(descriptor);
        break;
    }
    case Holder::InFlight:
        if (!SendAway(open(file.c_str(), O_RDONLY))) {
            _exit(1);
        }
        break;
    case Holder::RegisteredWithIoUring:
        if (!RegisterWithIoUring(open(file.c_str(), O_RDONLY))) {
            _exit(1);
        }
        break;
    case Holder::ReaderOfAHardLink: {
        const fs::path other = file.parent_path() / (file.filename().string() + ".other");
        if (link(file.c_str(), other.c_str()) != 0 || open(other.c_str(), O_RDONLY) < 0) {
            _exit(1);
        }
        break;
    }
    case Holder::ThreadWithOwnTable:
    case Holder::ThreadAfterMainExits:
        HoldInThread(file, ready, holder == Holder::ThreadWithOwnTable);
    case Holder::Nobody:
        break;
    }
    Ready(ready);
    WaitForever();
}

} // namespace

Hold::Hold(Holder holder, const fs::path& file) {
    if (holder == Holder::Nobody) {
        held_ = true;
        return;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        return;
    }
    process_ = fork();
    if (process_ == 0) {
        close(ready[0]);
        HoldAs(holder, file, ready[1]);
    }
    // Must come before the read: with this end open, a child that died early would leave the
    // parent waiting forever.
    close(ready[1]);
    char byte = 0;
    held_ = process_ > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    // The second thread may report before the first has exited, so this polls for up to 500 times
    // 10 ms, 5 seconds, then checks once more in case time ran out.
    if (held_ && holder == Holder::ThreadAfterMainExits) {
        // The first thread has exited once the process shows as a zombie.
        for (int wait = 0; wait < 500 && StateOf(process_) != 'Z'; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        held_ = StateOf(process_) == 'Z';
    }
}

Hold::~Hold() {
    // The test matters after a failed fork: kill with -1 would signal every process it is allowed
    // to.
    if (process_ > 0) {
        kill(process_, SIGKILL);
        WaitFor(process_);
    }
}

int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        // Only the low eight bits survive, so a body returning -1 gives 255. Buffered stdio output
        // is not flushed.
        _exit(body());
    }
    return child < 0 ? -1000 : WaitFor(child);
}
