// The terrain file on POSIX calls: a descriptor, read and written one byte at
// a time with pread and pwrite at the byte's own offset, so that no seek is
// ever a call of its own.
//
// - The file is looked at before it is opened (file_open_beneath.h): only a
//   regular file is ever opened, without waiting, and kept only if it is the
//   very file looked at (device and inode), whatever the name leads to by
//   then. An update of a file without any write permission is refused, even
//   for root, as Windows leaves a read-only file alone.
// - An update is made only where the kernel's write lease vouches that no
//   other process has the file, and nowhere else. It first checks the file
//   system, of the file looked at, before anything opens it for writing (an
//   overlay would copy the file up), and again of the file opened
//   (file_system_check.h): only where the lease sees every local holder. It
//   then holds an advisory lock, taken without waiting, for as long as the
//   file is open, so that of two copies of the program switching at once
//   only one writes, and takes the lease (file_lease.h): granted only while
//   no other process has the file open or mapped, and held until the close.
//   Where the kernel grants no lease, for whatever reason (the file is in
//   use; this user is not the file's owner and lacks CAP_LEASE; the file
//   system has no leases), the file counts as held, and nothing is written.
// - While the lease is held, others' opens wait for the switch to be whole,
//   with two exceptions that no lease can close: an opener waits at most
//   the kernel's lease-break time (45 s by default), and gets in mid-switch
//   if a switch stalls longer, as a dying disk's sync might; and an open
//   with O_NONBLOCK, as Wine's server makes for a Windows host, does not
//   wait but fails at once.
// - An update's open does not wait for a lease held elsewhere (another copy
//   switching, a file server's client caching the file): the file is in use,
//   and refused. A read waits for it about a second at most, as a switch lets
//   its lease go within moments, and then reads what the switch left; a
//   lease held longer leaves the file unread, rather than the dialog waiting
//   out the kernel's lease-break time with it.
// - A sync is fdatasync: the bytes written reach the device, and no later
//   write can be put there before them.
#include "os.h"

#include "file_descriptor.h"
#include "file_lease.h"
#include "file_open_beneath.h"
#include "file_system_check.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace os {

// Owns the descriptor and the lease on it: members go in reverse order, so a
// File that goes without Close lets the lease go before the descriptor closes.
struct File::System {
    System(Descriptor opened, std::int64_t size) : Opened(std::move(opened)), Size(size) {}
    Descriptor Opened;
    std::int64_t Size;
    WriteLease Lease;
};

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file system where the lease sees every holder, the lock against other
// copies, then the lease against every other process.
bool HoldAlone(int descriptor, WriteLease& lease) {
    return LeaseSeesEveryHolder(descriptor) && flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
           lease.Take(descriptor);
}

// The file looked at, opened to read through the look's own descriptor, which
// can only reach that file: tried again while a lease held elsewhere is let
// go, up to the wait a read allows.
Descriptor ReadOnceLetGo(const Descriptor& looked) {
    constexpr auto kLongestWait = std::chrono::seconds(1);
    constexpr auto kRetry = std::chrono::milliseconds(10);
    const std::string itself = "/proc/self/fd/" + std::to_string(looked.Get());
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
    for (;;) {
        Descriptor opened(open(itself.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (opened || errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp) {
            return opened;
        }
        std::this_thread::sleep_for(kRetry);
    }
}

} // namespace

File File::Open(const std::string& folder, const std::string& name, FileAccess access) {
    const bool update = access == FileAccess::Update;
    const FileBeneath file(folder, name);
    Descriptor found = file.Open(O_PATH | O_CLOEXEC);
    struct stat looked {};
    if (!found) {
        return errno == ENOENT || errno == ENOTDIR ? NothingRegularThere() : File();
    }
    if (fstat(found.Get(), &looked) != 0) {
        return {};
    }
    if (!S_ISREG(looked.st_mode)) {
        return NothingRegularThere();
    }
    if (update && ((looked.st_mode & kAnyWrite) == 0 || !LeaseSeesEveryHolder(found.Get()))) {
        return {};
    }
    // The name once more, now to read or write it: without waiting, as by
    // now it may lead to a FIFO, and kept only if it is the file looked at.
    Descriptor opened = file.Open((update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (!opened && errno == EWOULDBLOCK && !update) {
        opened = ReadOnceLetGo(found);
    }
    struct stat status {};
    if (!opened || fstat(opened.Get(), &status) != 0 || !SameFile(status, looked) ||
        !found.Close()) {
        return {};
    }
    auto system = std::make_unique<System>(std::move(opened), status.st_size);
    if (update && !HoldAlone(system->Opened.Get(), system->Lease)) {
        return {};
    }
    return File(std::move(system));
}

File::File() = default;
File::File(std::unique_ptr<System> system) : system_(std::move(system)) {}
File::File(File&& other) noexcept = default;
File& File::operator=(File&& other) noexcept = default;

File::~File() = default;

std::int64_t File::Size() const { return system_->Size; }

std::optional<std::uint8_t> File::ReadByte(std::int64_t offset) const {
    std::uint8_t byte = 0;
    if (pread(system_->Opened.Get(), &byte, 1, offset) != 1) {
        return std::nullopt;
    }
    return byte;
}

bool File::Read(std::int64_t offset, std::span<std::uint8_t> bytes) const {
    while (!bytes.empty()) {
        const ssize_t read = pread(system_->Opened.Get(), bytes.data(), bytes.size(), offset);
        if (read <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(read));
        offset += read;
    }
    return true;
}

bool File::WriteByte(std::int64_t offset, std::uint8_t value) {
    return pwrite(system_->Opened.Get(), &value, 1, offset) == 1;
}

bool File::Sync() { return fdatasync(system_->Opened.Get()) == 0; }

// The lease goes first, so that another process's open waiting for it finds
// the switch whole; the lock goes with the descriptor.
bool File::Close() {
    if (system_ == nullptr) {
        return false;
    }
    const bool released = system_->Lease.Release();
    const bool closed = system_->Opened.Close();
    system_.reset();
    return released && closed;
}

} // namespace os
