// The Linux file services, on POSIX calls: the program loads no more of the
// C++ library than it needs to start.
#include "system_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace os {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool Exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder.back() == '/' ? folder + name : folder + '/' + name;
}

// The entry of folder named `name`: the exact name if present, else the first
// case-insensitive match in byte order, else nothing.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
    if (Exists(Join(folder, name))) {
        return name;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        opendir(folder.empty() ? "." : folder.c_str()), closedir);
    std::vector<std::string> matches;
    while (listing != nullptr) {
        const dirent* entry = readdir(listing.get());
        if (entry == nullptr) {
            break;
        }
        if (EqualIgnoringAsciiCase(entry->d_name, name)) {
            matches.emplace_back(entry->d_name);
        }
    }
    return matches.empty() ? std::string() : *std::ranges::min_element(matches);
}

} // namespace

std::string ExecutableFileName() {
    std::string name(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", name.data(), name.size());
        if (length < 0) {
            return std::string();
        }
        if (static_cast<std::size_t>(length) < name.size()) {
            name.resize(static_cast<std::size_t>(length));
            return name;
        }
        name.resize(name.size() * 2);
    }
}

std::string_view PathDelimiters() { return "/"; }

char DirectorySeparator() { return '/'; }

std::string ExistingCaseOf(const std::string& path, int trailing) {
    if (Exists(path)) {
        return path;
    }
    // Split off the last `trailing` components and look each one up in turn.
    std::string folder = path;
    std::vector<std::string> tail;
    for (int i = 0; i < trailing; ++i) {
        const auto slash = folder.rfind('/');
        const std::string name = folder.substr(slash == std::string::npos ? 0 : slash + 1);
        if (name.empty()) {
            break;
        }
        tail.push_back(name);
        // The root keeps its slash; a relative name leaves nothing.
        folder =
            slash == std::string::npos ? std::string() : folder.substr(0, slash == 0 ? 1 : slash);
    }
    std::string resolved = folder;
    for (auto name = tail.rbegin(); name != tail.rend(); ++name) {
        const std::string match = MatchInFolder(resolved, *name);
        if (match.empty()) {
            return path;
        }
        resolved = Join(resolved, match);
    }
    return resolved;
}

namespace {

// A stream over a file descriptor that reads and writes at the stream's
// position with pread and pwrite, so that a seek is bookkeeping instead of a
// call into the kernel: the terrain file is patched one byte at a time at
// scattered places, and each seek would otherwise cost an lseek.
struct PositionedFile {
    int Descriptor;
    off_t Position = 0;
};

ssize_t ReadAt(void* cookie, char* buffer, std::size_t size) {
    auto* file = static_cast<PositionedFile*>(cookie);
    const ssize_t read = pread(file->Descriptor, buffer, size, file->Position);
    if (read > 0) {
        file->Position += read;
    }
    return read;
}

ssize_t WriteAt(void* cookie, const char* buffer, std::size_t size) {
    auto* file = static_cast<PositionedFile*>(cookie);
    const ssize_t written = pwrite(file->Descriptor, buffer, size, file->Position);
    if (written > 0) {
        file->Position += written;
    }
    return written;
}

int SeekTo(void* cookie, off64_t* offset, int whence) {
    auto* file = static_cast<PositionedFile*>(cookie);
    off_t base = 0;
    if (whence == SEEK_CUR) {
        base = file->Position;
    } else if (whence == SEEK_END) {
        struct stat status {};
        if (fstat(file->Descriptor, &status) != 0) {
            return -1;
        }
        base = status.st_size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    if (base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    file->Position = base + *offset;
    *offset = file->Position;
    return 0;
}

int CloseFile(void* cookie) {
    auto* file = static_cast<PositionedFile*>(cookie);
    const int result = close(file->Descriptor);
    delete file;
    return result;
}

} // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
    // Only what the core asks for: reading, or updating in place a file that
    // must exist already; never creating or truncating.
    int flags = 0;
    if (std::string_view(mode) == "rb") {
        flags = O_RDONLY;
    } else if (std::string_view(mode) == "rb+") {
        flags = O_RDWR;
    } else {
        errno = EINVAL;
        return nullptr;
    }
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    auto* file = new PositionedFile{descriptor};
    std::FILE* stream = fopencookie(file, mode, {ReadAt, WriteAt, SeekTo, CloseFile});
    if (stream == nullptr) {
        close(descriptor);
        delete file;
    }
    return stream;
}

} // namespace os
