#include "open_elsewhere.h"

#include "file_descriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace os {

namespace {

// The kernel's fixed inode number of the first PID namespace.
constexpr std::string_view kFirstPidNamespace = "pid:[4026531836]";

enum class Seen {
    Nothing,
    TheFile,
    Unknown, // could not be told
};

// A process, thread or descriptor that ended while it was being looked at.
bool HasGone(int error) { return error == ENOENT || error == ESRCH; }

Seen OnError() { return HasGone(errno) ? Seen::Nothing : Seen::Unknown; }

// The file as /proc shows it.
struct FileKey {
    int MountId = -1;
    dev_t Device = 0; // of the mount, as mountinfo and maps show it
    unsigned long long Inode = 0;
};

bool IsNumber(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

template <typename Number> bool ParseNumber(std::string_view text, Number& number, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    return error == std::errc() && end == text.data() + text.size();
}

// "major:minor", in decimal (mountinfo) or hexadecimal (maps).
std::optional<dev_t> ParseDevice(std::string_view text, int base) {
    const std::size_t colon = text.find(':');
    unsigned int major = 0;
    unsigned int minor = 0;
    if (colon == std::string_view::npos || !ParseNumber(text.substr(0, colon), major, base) ||
        !ParseNumber(text.substr(colon + 1), minor, base)) {
        return std::nullopt;
    }
    return makedev(major, minor);
}

// The whole of a /proc file; nothing, with errno set, when it cannot be read.
std::optional<std::string> ReadProcFile(int folder, const std::string& name) {
    const Descriptor file(openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t length = read(file.Get(), buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (length == 0) {
            return text;
        }
        text.append(buffer.data(), static_cast<std::size_t>(length));
    }
}

// The names in an open /proc folder; nothing, with errno set, when it cannot
// be read whole.
std::optional<std::vector<std::string>> ListFolder(const Descriptor& folder) {
    const int listed = dup(folder.Get());
    if (listed < 0) {
        return std::nullopt;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(fdopendir(listed), closedir);
    if (listing == nullptr) {
        close(listed);
        return std::nullopt;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = readdir(listing.get())) {
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    if (errno != 0) {
        return std::nullopt;
    }
    return names;
}

Descriptor OpenFolder(int at, const std::string& name) {
    return Descriptor(openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The lines of a text, each passed to `each` until it returns true; true
// when one did.
bool AnyLine(std::string_view text, const std::function<bool(std::string_view)>& each) {
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (each(text.substr(start, end - start))) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The first `count` fields of a line, separated by spaces; nothing when it
// has fewer.
template <std::size_t count>
std::optional<std::array<std::string_view, count>> FieldsOf(std::string_view line) {
    std::array<std::string_view, count> fields;
    std::size_t start = 0;
    for (std::string_view& field : fields) {
        start = line.find_first_not_of(' ', start);
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        const std::size_t end = std::min(line.find(' ', start), line.size());
        field = line.substr(start, end - start);
        start = end;
    }
    return fields;
}

// The value of a "name:<tab>value" line of an fdinfo file.
std::optional<std::string_view> FieldOf(std::string_view text, std::string_view name) {
    std::optional<std::string_view> field;
    AnyLine(text, [&](std::string_view line) {
        if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':') {
            return false;
        }
        const std::size_t value = line.find_first_not_of(" \t", name.size() + 1);
        field = value == std::string_view::npos ? std::string_view() : line.substr(value);
        return true;
    });
    return field;
}

// The mount and inode of an fdinfo file.
std::optional<FileKey> ParseFdInfo(std::string_view text) {
    const auto mountId = FieldOf(text, "mnt_id");
    const auto inode = FieldOf(text, "ino");
    FileKey key;
    if (!mountId || !inode || !ParseNumber(*mountId, key.MountId) ||
        !ParseNumber(*inode, key.Inode)) {
        return std::nullopt;
    }
    return key;
}

// The device of a mount, from the mountinfo of a process's mount namespace.
std::optional<dev_t> DeviceOfMount(int at, const std::string& mountInfo, int mountId) {
    const std::optional<std::string> text = ReadProcFile(at, mountInfo);
    if (!text) {
        return std::nullopt;
    }
    // "id parent major:minor root mount-point ..."
    std::optional<dev_t> device;
    AnyLine(*text, [&](std::string_view line) {
        const auto fields = FieldsOf<3>(line);
        int id = -1;
        if (fields && ParseNumber((*fields)[0], id) && id == mountId) {
            device = ParseDevice((*fields)[2], 10);
            return true;
        }
        return false;
    });
    return device;
}

std::optional<FileKey> KeyOf(int descriptor) {
    const std::string number = std::to_string(descriptor);
    const std::optional<std::string> info = ReadProcFile(AT_FDCWD, "/proc/self/fdinfo/" + number);
    std::optional<FileKey> key = info ? ParseFdInfo(*info) : std::nullopt;
    if (!key) {
        return std::nullopt;
    }
    const std::optional<dev_t> device =
        DeviceOfMount(AT_FDCWD, "/proc/self/mountinfo", key->MountId);
    if (!device) {
        return std::nullopt;
    }
    key->Device = *device;
    return key;
}

// A thread that has exited, its process not yet reaped (a first thread that
// ended before the others): its descriptors and map are gone, and /proc
// closes what is left of them to all but root.
bool HasEnded(int task) {
    const std::optional<std::string> stat = ReadProcFile(task, "stat");
    const std::size_t end = stat ? stat->rfind(") ") : std::string::npos;
    return end != std::string::npos && end + 2 < stat->size() &&
           ((*stat)[end + 2] == 'Z' || (*stat)[end + 2] == 'X');
}

// An error reading one thread's table or map.
Seen OnThreadError(int task) {
    const int error = errno;
    if (error == EACCES && HasEnded(task)) {
        return Seen::Nothing;
    }
    return HasGone(error) ? Seen::Nothing : Seen::Unknown;
}

bool InFirstPidNamespace() {
    std::array<char, 64> link{};
    const ssize_t length = readlink("/proc/self/ns/pid", link.data(), link.size());
    return length > 0 &&
           std::string_view(link.data(), static_cast<std::size_t>(length)) == kFirstPidNamespace;
}

// True when two threads share what `kind` names (KCMP_FILES, KCMP_VM), so
// that one look serves both; false also when the kernel cannot tell.
bool Share(pid_t first, pid_t second, int kind) {
    return syscall(SYS_kcmp, first, second, kind, 0, 0) == 0;
}

// One thread's descriptor table, passing over `own` (empty: none).
Seen LookAtDescriptors(int task, const FileKey& key, const std::string& own) {
    const Descriptor links = OpenFolder(task, "fd");
    const Descriptor infos = OpenFolder(task, "fdinfo");
    const std::optional<std::vector<std::string>> descriptors =
        links && infos ? ListFolder(links) : std::nullopt;
    if (!descriptors) {
        return OnThreadError(task);
    }
    for (const std::string& number : *descriptors) {
        if (number == own) {
            continue;
        }
        // The link's text is the name the kernel keeps; a pipe, a socket or
        // an anonymous inode has none beginning with '/'.
        std::array<char, 2> start{};
        if (readlinkat(links.Get(), number.c_str(), start.data(), start.size()) < 0) {
            if (HasGone(errno)) {
                continue;
            }
            return Seen::Unknown;
        }
        if (start[0] != '/') {
            continue;
        }
        const std::optional<std::string> info = ReadProcFile(infos.Get(), number);
        if (!info) {
            if (HasGone(errno)) {
                continue;
            }
            return Seen::Unknown;
        }
        const std::optional<FileKey> held = ParseFdInfo(*info);
        if (!held) {
            return Seen::Unknown;
        }
        if (held->Inode != key.Inode) {
            continue;
        }
        if (held->MountId == key.MountId) {
            return Seen::TheFile;
        }
        const std::optional<dev_t> device = DeviceOfMount(task, "mountinfo", held->MountId);
        if (!device) {
            return Seen::Unknown;
        }
        if (*device == key.Device) {
            return Seen::TheFile;
        }
    }
    return Seen::Nothing;
}

// One memory map: its lines read "start-end perms offset major:minor inode name".
Seen LookAtMaps(int task, const FileKey& key) {
    const std::optional<std::string> maps = ReadProcFile(task, "maps");
    if (!maps) {
        return OnThreadError(task);
    }
    Seen seen = Seen::Nothing;
    AnyLine(*maps, [&](std::string_view line) {
        const auto fields = FieldsOf<5>(line);
        unsigned long long inode = 0;
        if (!fields || !ParseNumber((*fields)[4], inode)) {
            seen = Seen::Unknown;
        } else if (inode == key.Inode && ParseDevice((*fields)[3], 16) == key.Device) {
            seen = Seen::TheFile;
        }
        return seen != Seen::Nothing;
    });
    return seen;
}

// Every thread of a process, each table and map read once.
Seen LookAtProcess(int proc, const std::string& process, const FileKey& key,
                   const std::string& own) {
    const Descriptor tasks = OpenFolder(proc, process + "/task");
    const std::optional<std::vector<std::string>> threads =
        tasks ? ListFolder(tasks) : std::nullopt;
    if (!threads) {
        return OnError();
    }
    std::vector<pid_t> tablesRead;
    std::vector<pid_t> mapsRead;
    const auto readBefore = [](const std::vector<pid_t>& read, pid_t thread, int kind) {
        return std::ranges::any_of(read, [&](pid_t other) { return Share(other, thread, kind); });
    };
    for (const std::string& name : *threads) {
        pid_t thread = 0;
        if (!ParseNumber(name, thread)) {
            return Seen::Unknown;
        }
        const Descriptor task = OpenFolder(tasks.Get(), name);
        if (!task) {
            if (HasGone(errno)) {
                continue;
            }
            return Seen::Unknown;
        }
        if (!readBefore(tablesRead, thread, KCMP_FILES)) {
            const Seen seen = LookAtDescriptors(task.Get(), key, own);
            if (seen != Seen::Nothing) {
                return seen;
            }
            tablesRead.push_back(thread);
        }
        if (!readBefore(mapsRead, thread, KCMP_VM)) {
            const Seen seen = LookAtMaps(task.Get(), key);
            if (seen != Seen::Nothing) {
                return seen;
            }
            mapsRead.push_back(thread);
        }
    }
    return Seen::Nothing;
}

} // namespace

bool OpenElsewhere(int descriptor) {
    const std::optional<FileKey> key = KeyOf(descriptor);
    const Descriptor proc = OpenFolder(AT_FDCWD, "/proc");
    if (!key || !proc || !InFirstPidNamespace()) {
        return true;
    }
    // The first process never ends; a look that may not see it sees too little.
    const std::optional<std::vector<std::string>> processes =
        OpenFolder(proc.Get(), "1/fd") ? ListFolder(proc) : std::nullopt;
    if (!processes) {
        return true;
    }
    const std::string self = std::to_string(getpid());
    const std::string own = std::to_string(descriptor);
    return std::ranges::any_of(*processes, [&](const std::string& process) {
        return IsNumber(process) &&
               LookAtProcess(proc.Get(), process, *key, process == self ? own : std::string()) !=
                   Seen::Nothing;
    });
}

std::optional<bool> HeldBy(int descriptor, pid_t process) {
    const std::optional<FileKey> key = KeyOf(descriptor);
    const Descriptor proc = OpenFolder(AT_FDCWD, "/proc");
    if (!key || !proc) {
        return std::nullopt;
    }
    const std::string own = process == getpid() ? std::to_string(descriptor) : std::string();
    switch (LookAtProcess(proc.Get(), std::to_string(process), *key, own)) {
    case Seen::Nothing:
        return false;
    case Seen::TheFile:
        return true;
    case Seen::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace os
