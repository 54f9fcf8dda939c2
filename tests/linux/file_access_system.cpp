// The file access suite on Linux: another program's hold is a process of its
// own with the file open; read-only is the mode 0444, binding the tests when
// run as the user `nobody`; a second writer takes the program's advisory
// lock; and FIFOs, devices, sockets and folders are what is no regular file.
#include "file_access_system.h"

#include "forked.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace fs = std::filesystem;

namespace {

// A forked process that opens the file and keeps it open until released.
class HoldingProcess : public HeldFile {
public:
    HoldingProcess(const fs::path& file, int flags) {
        std::array<int, 2> holding{};
        if (pipe(holding.data()) != 0 || pipe(release_.data()) != 0) {
            return;
        }
        process_ = fork();
        if (process_ == 0) {
            const int descriptor = open(file.c_str(), flags | O_CLOEXEC);
            char byte = descriptor >= 0 ? 1 : 0;
            const bool told = write(holding[1], &byte, 1) == 1;
            const bool released = read(release_[0], &byte, 1) == 1;
            _exit(descriptor >= 0 && told && released ? 0 : 1);
        }
        char byte = 0;
        opened_ = read(holding[0], &byte, 1) == 1 && byte == 1;
        close(holding[0]);
        close(holding[1]);
    }
    ~HoldingProcess() override {
        Release();
        close(release_[0]);
        close(release_[1]);
    }
    bool Opened() const { return opened_; }

    bool Release() override {
        if (process_ <= 0) {
            return false;
        }
        const char byte = 0;
        const bool told = write(release_[1], &byte, 1) == 1;
        int status = 0;
        const bool ended = waitpid(std::exchange(process_, -1), &status, 0) > 0;
        return told && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    std::array<int, 2> release_{-1, -1};
    pid_t process_ = -1;
    bool opened_ = false;
};

std::function<std::unique_ptr<HeldFile>(const fs::path&)> OpenedWith(int flags) {
    return [flags](const fs::path& file) -> std::unique_ptr<HeldFile> {
        auto holder = std::make_unique<HoldingProcess>(file, flags);
        if (!holder->Opened()) {
            return nullptr;
        }
        return holder;
    };
}

std::string MakeFifo(const fs::path& at) {
    EXPECT_EQ(mkfifo(at.c_str(), 0644), 0);
    return Utf8(at);
}

std::string MakeSocket(const fs::path& at) {
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(at.native().size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, at.c_str(),
                std::min(at.native().size() + 1, sizeof address.sun_path - 1));
    EXPECT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(listening);
    return Utf8(at);
}

} // namespace

std::vector<WayToHold> WaysToHold() {
    // Linux has no sharing modes: any other process that has the file open
    // keeps the program out, and none keeps it from reading.
    return {
        {"open for reading", true, OpenedWith(O_RDONLY)},
        {"open for writing", true, OpenedWith(O_RDWR)},
    };
}

ReadOnlyRun RunWhileReadOnly(const fs::path& file, const std::function<int()>& body) {
    // Root writes any file, so the body runs as nobody, who must reach it.
    for (fs::path folder = file.parent_path();
         (fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none;
         folder = folder.parent_path()) {
        fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
    }
    fs::permissions(file, fs::perms(0444));
    ReadOnlyRun run;
    run.result = RunUnprivileged(body);
    fs::permissions(file, fs::perms(0644));
    return run;
}

// The update's write lease, where the file system offers one, makes every
// other open wait for it.
const bool kReadersGetInDuringAnUpdate = false;

bool AnotherWriterGetsIn(const fs::path& file) {
    // As a second copy of the program: an open that does not wait for a
    // lease, and the lock.
    const int descriptor = open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const bool locked = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (descriptor >= 0) {
        close(descriptor);
    }
    return locked;
}

bool MakeSparseFile(const fs::path& file, std::int64_t size) {
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool sized = descriptor >= 0 && ftruncate(descriptor, size) == 0;
    return close(descriptor) == 0 && sized;
}

std::vector<NotARegularFile> NotRegularFiles() {
    // Each of these would block an open or a read, or give bytes that are no
    // terrain data.
    return {
        {"a FIFO", MakeFifo},
        {"a character device",
         [](const fs::path& at) {
             fs::create_symlink("/dev/zero", at);
             return Utf8(at);
         }},
        {"a socket", MakeSocket},
        {"a folder",
         [](const fs::path& at) {
             fs::create_directory(at);
             return Utf8(at);
         }},
    };
}
