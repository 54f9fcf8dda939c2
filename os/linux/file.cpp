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
//   system, on a descriptor of the file looked at that is open for reading
//   only, before anything opens it for writing (an overlay would copy the
//   file up): only where the lease sees every local holder
//   (file_system_check.h). The file it then opens to write is that very file
//   (device and inode), so on that file system. It then holds an advisory lock, taken without
//   waiting, for as long as the file is open, so that of two copies of the program switching at
//   once only one writes, and takes the lease (file_lease.h): granted only while no other process
//   has the file open or mapped, and held until the close. Where the kernel grants no lease, for
//   whatever reason (the file is in use; this user is not the file's owner and lacks CAP_LEASE; the
//   file system has no leases), the file counts as held, and nothing is written.
// - Before it opens the file for writing, an update makes the checks of a
//   look (below) on a descriptor open for reading only, and refuses where
//   they find a cause: an open for writing breaks another process's read
//   lease, which the trial lease on a reader is refused by without breaking
//   it, so that a holder's lease is broken only by an update that writes.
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
// - Each refusal of an update names its cause (os.h). A file open for
//   reading tells the cause an update would meet now by the same checks,
//   none of which writes or opens anything for writing: any write
//   permission bit; a read-only mount, before the file system, as one
//   that no switch may write is read-only whichever it is; the file system;
//   the immutable and append-only flags; write permission as the update's open would ask it;
//   and the lease itself, taken on the reading descriptor and let go at
//   once. The kernel grants a write lease on a descriptor open for reading
//   only while no other open or map of the file exists, so it tells whether
//   anyone else has the file, and whether this user may hold it. No holder
//   notices: the kernel refuses the lease where there is one. Only an open
//   made in the microseconds it is held waits for it, or fails at once with
//   O_NONBLOCK, as during a switch.
// - Run as root, a name that leads out of the folder reaches no file: there
//   is no regular file at it, as where a link leads nowhere, and the File
//   tells that a link led out.
// - A sync is fdatasync: the bytes written reach the device, and no later
//   write can be put there before them.
#include "os.h"

#include "file_descriptor.h"
#include "file_lease.h"
#include "file_open_beneath.h"
#include "file_system_check.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace os {

namespace {

// What the file needs to know of a file it opens. It is asked without the
// file's times: a status that holds the change or modification time marks
// the inode as looked at, and on a kernel with fine-grained timestamps the
// reads and writes of the file that follow cost more (a switch's 137 reads,
// 6 to 8 us more, measured on Linux 6.18).
struct FileStatus {
    std::uint32_t DeviceMajor = 0;
    std::uint32_t DeviceMinor = 0;
    std::uint64_t Inode = 0;
    mode_t Mode = 0;
    uid_t Owner = 0;
    std::int64_t Size = 0;
};

std::optional<FileStatus> StatusOf(int descriptor) {
    struct statx status {};
    constexpr unsigned int kAsked = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_SIZE;
    if (statx(descriptor, "", AT_EMPTY_PATH, kAsked, &status) != 0 ||
        (status.stx_mask & kAsked) != kAsked) {
        return std::nullopt;
    }
    return FileStatus{status.stx_dev_major, status.stx_dev_minor,
                      status.stx_ino,       status.stx_mode,
                      status.stx_uid,       static_cast<std::int64_t>(status.stx_size)};
}

} // namespace

// Owns the descriptor and the lease on it: members go in reverse order, so a
// File that goes without Close lets the lease go before the descriptor closes.
struct File::System {
    System(Descriptor opened, const FileStatus& status)
        : Opened(std::move(opened)), Status(status) {}
    Descriptor Opened;
    FileStatus Status;
    WriteLease Lease;
};

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

bool SameFile(const FileStatus& a, const FileStatus& b) {
    return a.DeviceMajor == b.DeviceMajor && a.DeviceMinor == b.DeviceMinor && a.Inode == b.Inode;
}

// Write permission denied: to the owner, the file is read-only to all it
// may do; to anyone else, its owner may switch it.
UpdateRefusal WriteDenied(const FileStatus& status) {
    return geteuid() == status.Owner ? UpdateRefusal::ReadOnly : UpdateRefusal::NeedsOwner;
}

// Why an open for writing failed with error.
UpdateRefusal OpenRefusal(int error, const FileStatus& status) {
    switch (error) {
    case EROFS: // a read-only mount
    case EPERM: // the immutable or append-only flag
        return UpdateRefusal::ReadOnly;
    case EACCES:
        return WriteDenied(status);
    case ETXTBSY:     // a running program's own file
    case EWOULDBLOCK: // a lease held elsewhere
        return UpdateRefusal::InUse;
    default:
        return UpdateRefusal::None;
    }
}

// Why the kernel refused a write lease with error.
UpdateRefusal LeaseRefusal(int error) {
    switch (error) {
    case EAGAIN: // another open, map or lease of the file
        return UpdateRefusal::InUse;
    case EACCES: // neither the owner nor CAP_LEASE
        return UpdateRefusal::NeedsOwner;
    default: // no leases on this file system, or leases switched off
        return UpdateRefusal::UnsupportedDrive;
    }
}

// The lock against other copies, then the lease against every other
// process: nothing once held, and otherwise why not (None where the cause is
// neither).
std::optional<UpdateRefusal> HoldAlone(int descriptor, WriteLease& lease) {
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? UpdateRefusal::InUse : UpdateRefusal::None;
    }
    if (!lease.Take(descriptor)) {
        return LeaseRefusal(errno);
    }
    return std::nullopt;
}

// What the update's open checks before it opens anything for writing. A
// read-only mount is read-only whatever its file system: squashfs and
// ISO 9660, which the lease's list does not hold, are always mounted so.
UpdateRefusal RefusalBeforeOpening(int descriptor, const FileStatus& status) {
    if ((status.Mode & kAnyWrite) == 0) {
        return UpdateRefusal::ReadOnly;
    }
    struct statfs system {};
    if (fstatfs(descriptor, &system) != 0) {
        return UpdateRefusal::UnsupportedDrive;
    }
    if ((system.f_flags & ST_RDONLY) != 0) {
        return UpdateRefusal::ReadOnly;
    }
    return LeaseSeesEveryHolder(descriptor, system) ? UpdateRefusal::None
                                                    : UpdateRefusal::UnsupportedDrive;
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

// Whether this process may write the file of descriptor, with errno telling
// why not: asked of the descriptor itself where the kernel can (Linux 5.8's
// faccessat2), and otherwise of its name in /proc, a longer walk.
bool MayWrite(int descriptor) {
    if (faccessat(descriptor, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    const std::string itself = "/proc/self/fd/" + std::to_string(descriptor);
    return faccessat(AT_FDCWD, itself.c_str(), W_OK, AT_EACCESS) == 0;
}

// Why an update would be refused now, by the checks on a descriptor open for
// reading only, in the order of the update's own refusals. Write permission
// is asked of the file itself, through this process's descriptor of it, as
// the update's open would ask it: the owner's, a group's or an access list's.
// letGo turns false where the trial lease was not let go.
UpdateRefusal ReaderRefusal(int descriptor, const FileStatus& status, bool& letGo) {
    const UpdateRefusal before = RefusalBeforeOpening(descriptor, status);
    if (before != UpdateRefusal::None) {
        return before;
    }
    int flags = 0;
    if (ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 &&
        (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) {
        return UpdateRefusal::ReadOnly;
    }
    if (!MayWrite(descriptor)) {
        return OpenRefusal(errno, status);
    }
    WriteLease lease;
    if (!lease.Take(descriptor)) {
        return LeaseRefusal(errno);
    }
    letGo = lease.Release();
    return UpdateRefusal::None;
}

// An update's open for writing would break another process's read lease
// on the file, so the update first makes a look's checks, the trial lease
// among them, on a descriptor open for reading only, which breaks none, and
// opens the file for writing only where they find nothing in the way. The
// reading descriptor is closed before that, as the lease would count it.
// The cause found; None where a call failed, as the update then writes
// nothing either; nothing where the update may open the file.
std::optional<UpdateRefusal> RefusalOfLook(const FileBeneath& file, const FileStatus& looked) {
    Descriptor reading(file.Open(O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!reading) {
        return OpenRefusal(errno, looked);
    }
    const std::optional<FileStatus> status = StatusOf(reading.Get());
    if (!status || !SameFile(*status, looked)) {
        return UpdateRefusal::None;
    }
    bool letGo = true;
    const UpdateRefusal refusal = ReaderRefusal(reading.Get(), *status, letGo);
    if (refusal != UpdateRefusal::None) {
        return refusal;
    }
    if (!letGo || !reading.Close()) {
        return UpdateRefusal::None;
    }
    return std::nullopt;
}

} // namespace

// The stretch to hold is not locked: the lease already refuses the update
// while any other process has the file open, as one holding a lock has.
File File::Open(const std::string& folder, const std::string& name, FileAccess access,
                FileSpan /*held*/) {
    const bool update = access == FileAccess::Update;
    const FileBeneath file(folder, name);
    Descriptor found = file.Open(O_PATH | O_CLOEXEC);
    if (!found) {
        // EXDEV and ELOOP: led out of the folder, or through /proc's links.
        const bool nothing =
            errno == ENOENT || errno == ENOTDIR || errno == EXDEV || errno == ELOOP;
        if (!nothing) {
            return {};
        }
        return file.LeadsOutOfFolder() ? LinkOutOfFolder() : NothingRegularThere();
    }
    const std::optional<FileStatus> seen = StatusOf(found.Get());
    if (!seen) {
        return {};
    }
    const FileStatus& looked = *seen;
    if (!S_ISREG(looked.Mode)) {
        // Without openat2, a link at the name is found itself.
        return S_ISLNK(looked.Mode) && file.LeadsOutOfFolder() ? LinkOutOfFolder()
                                                               : NothingRegularThere();
    }
    if (update) {
        if (const std::optional<UpdateRefusal> refusal = RefusalOfLook(file, looked)) {
            return RefusedFor(*refusal);
        }
    }
    // The name once more, now to read or write it: without waiting, as by
    // now it may lead to a FIFO, and kept only if it is the file looked at.
    Descriptor opened = file.Open((update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (!opened && errno == EWOULDBLOCK && !update) {
        opened = ReadOnceLetGo(found);
    }
    if (!opened) {
        return update ? RefusedFor(OpenRefusal(errno, looked)) : File();
    }
    const std::optional<FileStatus> status = StatusOf(opened.Get());
    if (!status || !SameFile(*status, looked) || !found.Close()) {
        return {};
    }
    auto system = std::make_unique<System>(std::move(opened), *status);
    if (update) {
        const std::optional<UpdateRefusal> refusal = HoldAlone(system->Opened.Get(), system->Lease);
        if (refusal) {
            return RefusedFor(*refusal);
        }
    }
    return File(std::move(system));
}

UpdateRefusal File::UpdateRefused() const {
    bool letGo = true;
    return ReaderRefusal(system_->Opened.Get(), system_->Status, letGo);
}

File::File() = default;
File::File(std::unique_ptr<System> system) : system_(std::move(system)) {}
File::File(File&& other) noexcept = default;
File& File::operator=(File&& other) noexcept = default;

File::~File() = default;

std::int64_t File::Size() const { return system_->Status.Size; }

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
