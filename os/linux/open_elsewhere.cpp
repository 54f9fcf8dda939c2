#include "open_elsewhere.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace os {

namespace {

using Directory = std::unique_ptr<DIR, int (*)(DIR*)>;

bool IsProcessId(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') {
            return false;
        }
    }
    return true;
}

// True when one of the open descriptors listed in the folder holds the file.
bool HoldsFile(int descriptors, dev_t device, ino_t inode) {
    const Directory listing(fdopendir(descriptors), closedir);
    if (listing == nullptr) {
        close(descriptors);
        return false;
    }
    while (const dirent* entry = readdir(listing.get())) {
        struct stat status {};
        // Each entry links to what the descriptor has open; stat follows it.
        if (entry->d_name[0] != '.' && fstatat(descriptors, entry->d_name, &status, 0) == 0 &&
            status.st_dev == device && status.st_ino == inode) {
            return true;
        }
    }
    return false;
}

} // namespace

OpenElsewhere FindOpenElsewhere(dev_t device, ino_t inode) {
    OpenElsewhere result;
    const Directory processes(opendir("/proc"), closedir);
    if (processes == nullptr) {
        result.Found = true;
        return result;
    }
    const std::string self = std::to_string(getpid());
    while (const dirent* entry = readdir(processes.get())) {
        if (!IsProcessId(entry->d_name) || self == entry->d_name) {
            continue;
        }
        const std::string folder = std::string(entry->d_name) + "/fd";
        const int descriptors =
            openat(dirfd(processes.get()), folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptors < 0) {
            continue;
        }
        ++result.ProcessesLooked;
        if (HoldsFile(descriptors, device, inode)) {
            result.Found = true;
            return result;
        }
    }
    return result;
}

} // namespace os
