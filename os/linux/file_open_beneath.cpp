#include "file_open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace os {

namespace {

// The name's components opened one by one, none of them a link: where the
// kernel cannot keep to the folder itself. A look at a last component that
// is a link finds the link itself, which is no regular file.
Descriptor WalkWithoutLinks(int folder, const std::string& name, int flags) {
    Descriptor reached;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const bool last = slash == std::string::npos;
        const std::string component = name.substr(start, last ? std::string::npos : slash - start);
        if (component.empty() || component == "." || component == "..") {
            errno = ENOENT;
            return {};
        }
        const int at = reached ? reached.Get() : folder;
        const int componentFlags = last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC;
        Descriptor next(openat(at, component.c_str(), componentFlags | O_NOFOLLOW));
        if (!next || last) {
            return next;
        }
        reached = std::move(next);
        start = slash + 1;
    }
}

// The name of what a descriptor reaches, as /proc tells it; empty when it
// cannot.
std::string NameOf(const Descriptor& descriptor) {
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor.Get());
    std::string name(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), name.data(), name.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= name.size()) {
        return {};
    }
    name.resize(static_cast<std::size_t>(length));
    return name;
}

} // namespace

FileBeneath::FileBeneath(const std::string& folder, const std::string& name)
    : folder_(folder), name_(name), withinFolder_(geteuid() == 0) {
    if (withinFolder_) {
        directory_ = Descriptor(
            open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
}

Descriptor FileBeneath::Open(int flags) const {
    if (!withinFolder_) {
        return Descriptor(open((folder_ + name_).c_str(), flags));
    }
    if (!directory_) {
        return {};
    }
    open_how how{};
    how.flags = static_cast<unsigned int>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // Where a rename anywhere in the system races with the walk over a
    // "..", the kernel cannot vouch that the walk kept beneath the folder
    // and asks, with EAGAIN, to be asked again (seen once in a few dozen
    // walks while another process renames). The same error means a lease
    // held elsewhere for an open that does not wait, which a few more
    // tries do not change.
    constexpr int kTries = 16;
    Descriptor opened;
    for (int tried = 0; tried < kTries; ++tried) {
        opened = Descriptor(static_cast<int>(
            syscall(SYS_openat2, directory_.Get(), name_.c_str(), &how, sizeof how)));
        if (opened || errno != EAGAIN) {
            break;
        }
    }
    if (!opened && errno == ENOSYS) {
        opened = WalkWithoutLinks(directory_.Get(), name_, flags);
    }
    return opened;
}

} // namespace os

namespace os {

bool FileBeneath::LeadsOutOfFolder() const {
    if (!withinFolder_ || !directory_) {
        return false;
    }
    const Descriptor reached(open((folder_ + name_).c_str(), O_PATH | O_CLOEXEC));
    if (!reached) {
        return false;
    }
    const std::string folder = NameOf(directory_);
    const std::string name = NameOf(reached);
    return !folder.empty() && !name.empty() && !name.starts_with(folder + '/');
}

} // namespace os
