// The copies' turn on Linux: flock on the terrain file's folder, opened to
// read. Another process's open of the folder, or a lock on it, is nothing
// the file's lease counts, so no host, nor anything else that holds the
// file, feels it; and flock locks are the program's own, as nothing else
// takes one on the folder. A lock is taken without waiting, tried again
// every few milliseconds until the wait is over: a copy's look or switch
// holds it for a few milliseconds, a sync's time at most.
#include "os.h"

#include "file_descriptor.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace os {

struct Turn::System {
    explicit System(Descriptor folder) : Folder(std::move(folder)) {}
    Descriptor Folder; // its lock goes with it
};

namespace {

// The folder part of name below folder, with its trailing '/'.
std::string FolderOf(const std::string& folder, const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return folder + (slash == std::string::npos ? std::string() : name.substr(0, slash + 1));
}

Descriptor OpenFolder(const std::string& path) {
    return Descriptor(open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

Turn Turn::Take(const std::string& folder, const std::string& name,
                std::chrono::milliseconds longest) {
    constexpr auto kRetry = std::chrono::milliseconds(2);
    Descriptor opened = OpenFolder(FolderOf(folder, name));
    if (!opened && errno == ENOENT) {
        opened = OpenFolder(FolderOf(folder, ExistingCaseOf(folder, name)));
    }
    Turn turn;
    if (!opened) {
        return turn;
    }
    const auto giveUp = std::chrono::steady_clock::now() + longest;
    while (flock(opened.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return turn;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            turn.missed_ = true;
            return turn;
        }
        std::this_thread::sleep_for(kRetry);
    }
    turn.system_ = std::make_unique<System>(std::move(opened));
    return turn;
}

Turn::Turn() = default;
Turn::Turn(Turn&& other) noexcept = default;
Turn& Turn::operator=(Turn&& other) noexcept = default;
Turn::~Turn() = default;

} // namespace os
