#include "look_up.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace os {

namespace {

constexpr int kLookFlags = O_PATH | O_CLOEXEC;

// The name's components opened one by one, none of them a link: where the
// kernel cannot keep to the folder itself. The last one, were it a link, is
// found as the link itself, which is no regular file.
Descriptor WalkWithoutLinks(int folder, const std::string& name) {
    Descriptor reached;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const bool last = slash == std::string::npos;
        const std::string component = name.substr(start, last ? std::string::npos : slash - start);
        if (component.empty() || component == "." || component == "..") {
            return {};
        }
        const int at = reached ? reached.Get() : folder;
        Descriptor next(
            openat(at, component.c_str(), kLookFlags | O_NOFOLLOW | (last ? 0 : O_DIRECTORY)));
        if (!next || last) {
            return next;
        }
        reached = std::move(next);
        start = slash + 1;
    }
}

} // namespace

Descriptor LookUp(const std::string& folder, const std::string& name) {
    if (geteuid() != 0) {
        return Descriptor(open((folder + name).c_str(), kLookFlags));
    }
    const Descriptor directory(
        open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!directory) {
        return {};
    }
    open_how how{};
    how.flags = kLookFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    Descriptor found(
        static_cast<int>(syscall(SYS_openat2, directory.Get(), name.c_str(), &how, sizeof how)));
    if (!found && errno == ENOSYS) {
        found = WalkWithoutLinks(directory.Get(), name);
    }
    return found;
}

} // namespace os
