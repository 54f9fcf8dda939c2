// The terrain file on Windows' own file calls: a handle, read and written one
// byte at a time with ReadFile and WriteFile at the byte's own offset, so that
// no seek is ever a call of its own.
//
// - The folder and the name below it are joined as they are, and opened by
//   the absolute name in the \\?\ form, so that a host installed in a folder
//   past MAX_PATH (260 characters) works on every Windows version, not only
//   where long paths are turned on.
// - Only a regular file on a disk is ever read or written; a device name is
//   closed again unread. A file with the read-only attribute is refused an
//   update before it is opened: Windows would refuse it even to an
//   administrator, but Wine run by root would not. A file that is there but does not
//   open (its rights, or another program's sharing mode) is told apart from
//   a name with no file, or a folder, at it.
// - A read shares reading, writing and deleting: it keeps out nobody, and
//   is kept out only by a holder that shares no reading.
// - An update denies shared writing and deleting for as long as the file is
//   open: of two copies of the program switching at once only one writes,
//   and a host that has the file open for writing, or with delete access,
//   refuses the update itself. Readers stay allowed, as they are while the
//   host reads it.
// - An update also takes an exclusive byte-range lock on the stretch it is
//   given, without waiting, and holds it until it is closed: a lock of
//   another program's there, shared or exclusive, refuses the update, and
//   while the update holds it nobody else reads or writes the stretch on
//   Windows itself. Wine keeps such locks but lets reads and writes through
//   them, so only the update's own lock finds them there.
// - Each refusal of an update names its cause (os.h): a sharing or lock
//   violation is another program's hold; access denied is the read-only
//   attribute where it is set, and otherwise rights this user lacks. A file
//   open for reading tells the cause an update would meet now by making the
//   update's own open, with the same access and sharing, and its lock, and
//   letting both go at once without a read or a write.
// - A sync is FlushFileBuffers: the bytes written reach the device, and no
//   later write can be put there before them.
// - Sizes and offsets are 64-bit: a long would refuse, or wrap around, past
//   2 GiB.
#include "os.h"

#include "file_names.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

namespace os {

namespace {

// The position of one byte, as ReadFile and WriteFile take it.
OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED position{};
    const auto unsignedOffset = static_cast<std::uint64_t>(offset);
    position.Offset = static_cast<DWORD>(unsignedOffset & 0xFFFFFFFFU);
    position.OffsetHigh = static_cast<DWORD>(unsignedOffset >> 32U);
    return position;
}

// The exclusive lock of an update on span, or nothing to lock where it is
// empty; false where another lock is in the way, or the lock failed.
bool Lock(HANDLE handle, FileSpan span) {
    if (span.Length <= 0) {
        return true;
    }
    OVERLAPPED start = At(span.Start);
    const auto length = static_cast<std::uint64_t>(span.Length);
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      static_cast<DWORD>(length & 0xFFFFFFFFU), static_cast<DWORD>(length >> 32U),
                      &start) != 0;
}

bool Unlock(HANDLE handle, FileSpan span) {
    if (span.Length <= 0) {
        return true;
    }
    OVERLAPPED start = At(span.Start);
    const auto length = static_cast<std::uint64_t>(span.Length);
    return UnlockFileEx(handle, 0, static_cast<DWORD>(length & 0xFFFFFFFFU),
                        static_cast<DWORD>(length >> 32U), &start) != 0;
}

} // namespace

// Owns the handle, and the update's lock: a File that goes without Close
// lets both go quietly.
struct File::System {
    System(HANDLE handle, std::wstring name, FileSpan held)
        : Handle(handle), Name(std::move(name)), Held(held) {}
    System(const System&) = delete;
    System& operator=(const System&) = delete;
    ~System() {
        if (Handle != INVALID_HANDLE_VALUE) {
            if (Locked) {
                Unlock(Handle, Held);
            }
            CloseHandle(Handle);
        }
    }
    HANDLE Handle;
    std::wstring Name; // the full name it was opened by
    FileSpan Held;     // the stretch an update locks
    bool Locked = false;
    std::int64_t Size = 0;
};

namespace {

// Whether an open that failed with error found no regular file at the name:
// nothing there, or a folder, which does not open without backup semantics.
bool NothingRegularAt(const std::wstring& fullName, DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
        return true;
    case ERROR_ACCESS_DENIED: {
        const DWORD attributes = GetFileAttributesW(fullName.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    default:
        return false;
    }
}

// A file, not a folder, with the read-only attribute, which Windows itself
// honours for every user; Wine run by root does not, as root writes any file
// on Linux.
bool ReadOnlyAttribute(const std::wstring& fullName) {
    const DWORD attributes = GetFileAttributesW(fullName.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
               FILE_ATTRIBUTE_READONLY;
}

HANDLE OpenFor(const std::wstring& fullName, FileAccess access) {
    const bool update = access == FileAccess::Update;
    const DWORD rights = update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const DWORD sharing =
        update ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    return CreateFileW(fullName.c_str(), rights, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Why an update's open, or its lock, failed with error.
UpdateRefusal RefusalOf(const std::wstring& fullName, DWORD error) {
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return UpdateRefusal::InUse;
    case ERROR_ACCESS_DENIED:
        return ReadOnlyAttribute(fullName) ? UpdateRefusal::ReadOnly
                                           : UpdateRefusal::NeedsAdministrator;
    case ERROR_WRITE_PROTECT:
        return UpdateRefusal::ReadOnly;
    default:
        return UpdateRefusal::None;
    }
}

} // namespace

File File::Open(const std::string& folder, const std::string& name, FileAccess access,
                FileSpan held) {
    const std::optional<std::wstring> fullName = ExtendedFileName(folder + name);
    if (!fullName) {
        return NothingRegularThere();
    }
    // A read-only file is refused before it is opened, by the attribute
    // itself, so that no administrator's rights write it on any system.
    if (access == FileAccess::Update && ReadOnlyAttribute(*fullName)) {
        return RefusedFor(UpdateRefusal::ReadOnly);
    }
    const HANDLE handle = OpenFor(*fullName, access);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (NothingRegularAt(*fullName, error)) {
            return NothingRegularThere();
        }
        return access == FileAccess::Update ? RefusedFor(RefusalOf(*fullName, error)) : File();
    }
    auto system = std::make_unique<System>(handle, *fullName, held);
    // A device is no disk file.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        return NothingRegularThere();
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle, &size) == 0) {
        return {};
    }
    system->Size = size.QuadPart;
    if (access == FileAccess::Update) {
        if (!Lock(handle, held)) {
            return RefusedFor(RefusalOf(*fullName, GetLastError()));
        }
        system->Locked = true;
    }
    return File(std::move(system));
}

File::File() = default;
File::File(std::unique_ptr<System> system) : system_(std::move(system)) {}
File::File(File&& other) noexcept = default;
File& File::operator=(File&& other) noexcept = default;
File::~File() = default;

std::int64_t File::Size() const { return system_->Size; }

UpdateRefusal File::UpdateRefused() const {
    if (ReadOnlyAttribute(system_->Name)) {
        return UpdateRefusal::ReadOnly;
    }
    const HANDLE update = OpenFor(system_->Name, FileAccess::Update);
    if (update == INVALID_HANDLE_VALUE) {
        return RefusalOf(system_->Name, GetLastError());
    }
    UpdateRefusal refusal = UpdateRefusal::None;
    if (!Lock(update, system_->Held)) {
        refusal = RefusalOf(system_->Name, GetLastError());
    } else {
        Unlock(update, system_->Held);
    }
    CloseHandle(update);
    return refusal;
}

std::optional<std::uint8_t> File::ReadByte(std::int64_t offset) const {
    std::uint8_t byte = 0;
    DWORD read = 0;
    OVERLAPPED position = At(offset);
    if (ReadFile(system_->Handle, &byte, 1, &read, &position) == 0 || read != 1) {
        return std::nullopt;
    }
    return byte;
}

bool File::Read(std::int64_t offset, std::span<std::uint8_t> bytes) const {
    while (!bytes.empty()) {
        DWORD read = 0;
        OVERLAPPED position = At(offset);
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
        if (ReadFile(system_->Handle, bytes.data(), wanted, &read, &position) == 0 || read == 0) {
            return false;
        }
        bytes = bytes.subspan(read);
        offset += read;
    }
    return true;
}

bool File::WriteByte(std::int64_t offset, std::uint8_t value) {
    DWORD written = 0;
    OVERLAPPED position = At(offset);
    return WriteFile(system_->Handle, &value, 1, &written, &position) != 0 && written == 1;
}

bool File::Sync() { return FlushFileBuffers(system_->Handle) != 0; }

// The lock goes first: Windows may keep a lock a while after its handle is
// closed.
bool File::Close() {
    if (system_ == nullptr) {
        return false;
    }
    const bool unlocked =
        !std::exchange(system_->Locked, false) || Unlock(system_->Handle, system_->Held);
    const bool closed = CloseHandle(std::exchange(system_->Handle, INVALID_HANDLE_VALUE)) != 0;
    system_.reset();
    return unlocked && closed;
}

} // namespace os
