// The terrain file on POSIX calls: a descriptor, read and written one byte at
// a time with pread and pwrite at the byte's own offset, so that no seek is
// ever a call of its own.
//
// - Only a regular file is ever read or written: the open does not block
//   (a FIFO or a device at the path would otherwise hold the dialog for good),
//   and whatever else it opened is closed again unread.
// - An update holds an advisory lock, taken without waiting, for as long as
//   the file is open, so that of two copies of the program switching at once
//   only one writes. It also leaves alone a file that any other process has
//   open, as a host running under Windows' sharing rules would be refused.
// - A sync is fdatasync: the bytes written reach the device, and no later
//   write can be put there before them.
#include "os.h"

#include "open_elsewhere.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace os {

// Owns the descriptor: a File that goes without Close closes it quietly.
struct File::System {
    System(int descriptor, std::int64_t size) : Descriptor(descriptor), Size(size) {}
    System(const System&) = delete;
    System& operator=(const System&) = delete;
    ~System() {
        if (Descriptor >= 0) {
            close(Descriptor);
        }
    }
    int Descriptor;
    std::int64_t Size;
};

namespace {

bool MayUpdate(int descriptor, const struct stat& status) {
    return flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
           !FindOpenElsewhere(status.st_dev, status.st_ino).Found;
}

} // namespace

File File::Open(const std::string& path, FileAccess access) {
    const int flags = access == FileAccess::Update ? O_RDWR : O_RDONLY;
    const int descriptor = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return {};
    }
    struct stat status {};
    const bool usable = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                        (access == FileAccess::Read || MayUpdate(descriptor, status));
    if (!usable) {
        close(descriptor);
        return {};
    }
    // O_NONBLOCK does not change how a regular file is read or written.
    return File(std::make_unique<System>(descriptor, status.st_size));
}

File::File() = default;
File::File(std::unique_ptr<System> system) : system_(std::move(system)) {}
File::File(File&& other) noexcept = default;
File& File::operator=(File&& other) noexcept = default;

File::~File() = default;

std::int64_t File::Size() const { return system_->Size; }

std::optional<std::uint8_t> File::ReadByte(std::int64_t offset) const {
    std::uint8_t byte = 0;
    if (pread(system_->Descriptor, &byte, 1, offset) != 1) {
        return std::nullopt;
    }
    return byte;
}

bool File::WriteByte(std::int64_t offset, std::uint8_t value) {
    return pwrite(system_->Descriptor, &value, 1, offset) == 1;
}

bool File::Sync() { return fdatasync(system_->Descriptor) == 0; }

bool File::Close() {
    if (system_ == nullptr) {
        return false;
    }
    // The lock goes with the descriptor.
    const bool closed = close(std::exchange(system_->Descriptor, -1)) == 0;
    system_.reset();
    return closed;
}

} // namespace os
