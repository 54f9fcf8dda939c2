// The file access suite on Windows, where the system itself decides by each
// open's sharing mode and byte-range locks: another program's hold is a
// handle with its own sharing, or a lock taken through it (Windows judges
// every handle alike, so one of this process serves);
// read-only is the file's read-only attribute; a second writer is any open
// for writing; and a folder and the device NUL are what is no regular file.
#include "file_access_system.h"

#include "terrain_maker.h"

#include <windows.h>
#include <winioctl.h>

#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenWith(const fs::path& file, DWORD access, DWORD sharing) {
    return CreateFileW(file.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

class HeldHandle : public HeldFile {
public:
    explicit HeldHandle(HANDLE handle) : handle_(handle) {}
    ~HeldHandle() override { Release(); }
    bool Release() override {
        return handle_ != INVALID_HANDLE_VALUE &&
               CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
    }

private:
    HANDLE handle_;
};

std::function<std::unique_ptr<HeldFile>(const fs::path&)> OpenedWith(DWORD access, DWORD sharing) {
    return [access, sharing](const fs::path& file) -> std::unique_ptr<HeldFile> {
        const HANDLE handle = OpenWith(file, access, sharing);
        if (handle == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        return std::make_unique<HeldHandle>(handle);
    };
}

// A reader that shares everything, holding a byte-range lock of kind on one
// row's byte: only another lock meets it under Wine, which does not keep
// reads and writes of the byte out.
std::function<std::unique_ptr<HeldFile>(const fs::path&)> LockingRow(int row, DWORD kind) {
    return [row, kind](const fs::path& file) -> std::unique_ptr<HeldFile> {
        const HANDLE handle = OpenWith(file, GENERIC_READ, kShareEverything);
        if (handle == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        auto held = std::make_unique<HeldHandle>(handle);
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(DefaultData.at(static_cast<std::size_t>(row)).Offset);
        if (LockFileEx(handle, kind | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) == 0) {
            return nullptr;
        }
        return held;
    };
}

} // namespace

std::vector<WayToHold> WaysToHold() {
    return {
        {"without sharing: not even probed", false, OpenedWith(GENERIC_READ | GENERIC_WRITE, 0)},
        {"shared only for reading: probed", true, OpenedWith(GENERIC_READ, FILE_SHARE_READ)},
        {"by another writer that shares everything: probed", true,
         OpenedWith(GENERIC_READ | GENERIC_WRITE, kShareEverything)},
        {"with delete access, sharing everything: probed", true,
         OpenedWith(GENERIC_READ | DELETE, kShareEverything)},
        // A row of the table's middle, so that not even Windows itself
        // keeps the probe's read out.
        {"with an exclusive byte-range lock on a row: probed", true,
         LockingRow(PatchEntryCount / 2, LOCKFILE_EXCLUSIVE_LOCK)},
        {"with a shared byte-range lock on the probe row: probed", true, LockingRow(0, 0)},
    };
}

ReadOnlyRun RunWhileReadOnly(const fs::path& file, const std::function<int()>& body) {
    ReadOnlyRun run;
    // Wine run by root would write the file all the same: the attribute
    // alone must keep the switch out.
    if (SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY) == 0) {
        run.cannot = "the read-only attribute could not be set";
        return run;
    }
    run.result = body();
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    return run;
}

// An update shares the file for reading, as a running host does.
const bool kReadersGetInDuringAnUpdate = true;

bool AnotherWriterGetsIn(const fs::path& file) {
    const HANDLE writer = OpenWith(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (writer == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(writer);
    return true;
}

bool MakeSparseFile(const fs::path& file, std::int64_t size) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD returned = 0;
    DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = size;
    const bool sized = SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
    return CloseHandle(handle) != 0 && sized;
}

std::vector<NotARegularFile> NotRegularFiles() {
    // NUL reads as empty and swallows every write; a program that took it
    // for a file would show the default data and report a switch.
    return {
        {"a folder",
         [](const fs::path& at) {
             fs::create_directory(at);
             return Utf8(at);
         }},
        {"the device NUL", [](const fs::path&) { return std::string("NUL"); }},
        {"the device \\\\.\\NUL", [](const fs::path&) { return std::string("\\\\.\\NUL"); }},
    };
}
