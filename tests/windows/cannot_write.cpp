// Where Windows keeps a switch out: another program's handle whose sharing
// the switch's open cannot meet, as a running host's, a byte-range lock of
// another program's on the table's positions, and the read-only attribute.
// Windows judges every handle alike, so a handle of this process stands for
// another program's, and so does a lock taken through it. A folder only
// administrators may write cannot be made by a test run without their
// rights, and under Wine not at all: it has no row.
#include "cannot_write.h"

#include "terrain_maker.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

CannotWriteMade OpenedWith(const fs::path& terrain, DWORD access, DWORD sharing) {
    const HANDLE handle = CreateFileW(terrain.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {nullptr,
                "the file could not be held (error " + std::to_string(GetLastError()) + ")"};
    }
    return {std::shared_ptr<void>(handle, [](HANDLE held) { CloseHandle(held); }), ""};
}

// A reader that shares everything, and keeps out nobody by its open, with a
// byte-range lock on one row's byte. Wine tracks the lock but lets others
// read and write the byte all the same: only another lock meets it. On
// Windows itself an exclusive lock keeps others' reads out too, so that the
// look cannot read the data set, and tells the file in use or unreadable.
CannotWriteMade LockedRow(const fs::path& terrain, const PatchEntry& row, DWORD kind) {
    CannotWriteMade made = OpenedWith(terrain, GENERIC_READ, kShareEverything);
    if (made.Hold == nullptr) {
        return made;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(row.Offset);
    if (LockFileEx(made.Hold.get(), kind | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) == 0) {
        return {nullptr,
                "the row could not be locked (error " + std::to_string(GetLastError()) + ")"};
    }
    return made;
}

CannotWriteMade ReadOnlyAttribute(const fs::path& terrain) {
    std::wstring name = terrain.wstring();
    if (SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY) == 0) {
        return {nullptr, "the attribute could not be set"};
    }
    // Wine run by root would write the file all the same: the attribute
    // alone must keep the switch out.
    auto clear = std::shared_ptr<void>(
        nullptr, [name](void*) { SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL); });
    return {clear, ""};
}

} // namespace

// An open that shares everything, deleting too: the holder with delete
// access keeps out every open that does not, the C++ streams' among them.
Bytes ReadWhileKeptOut(const fs::path& terrain) {
    const HANDLE handle = CreateFileW(terrain.c_str(), GENERIC_READ, kShareEverything, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + Utf8(terrain));
    }
    LARGE_INTEGER size{};
    Bytes bytes;
    bool whole = GetFileSizeEx(handle, &size) != 0 && size.QuadPart < MAXDWORD;
    if (whole) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        whole =
            ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) != 0 &&
            read == bytes.size();
    }
    CloseHandle(handle);
    if (!whole) {
        throw std::runtime_error("cannot read " + Utf8(terrain));
    }
    return bytes;
}

std::vector<CannotWrite> CannotWriteCases() {
    return {
        CannotWriteRow("a holder that denies writing", SwitchBlock::InUse, false,
                       [](const fs::path& terrain) {
                           return OpenedWith(terrain, GENERIC_READ, FILE_SHARE_READ);
                       }),
        CannotWriteRow("a writer that shares everything", SwitchBlock::InUse, false,
                       [](const fs::path& terrain) {
                           return OpenedWith(terrain, GENERIC_READ | GENERIC_WRITE,
                                             kShareEverything);
                       }),
        // One that may delete or rename the file, as a host's own updater
        // may open it: it lets the look read, but no open that shares no
        // deleting in.
        CannotWriteRow("a holder with delete access that shares everything", SwitchBlock::InUse,
                       false,
                       [](const fs::path& terrain) {
                           return OpenedWith(terrain, GENERIC_READ | DELETE, kShareEverything);
                       }),
        // The first row and the last, at the two ends of the table.
        CannotWriteRow("an exclusive byte-range lock on the probe row", SwitchBlock::InUse, false,
                       [](const fs::path& terrain) {
                           return LockedRow(terrain, DefaultData.front(), LOCKFILE_EXCLUSIVE_LOCK);
                       }),
        CannotWriteRow(
            "a shared byte-range lock on the last row", SwitchBlock::InUse, false,
            [](const fs::path& terrain) { return LockedRow(terrain, DefaultData.back(), 0); }),
        CannotWriteRow("the read-only attribute", SwitchBlock::ReadOnly, false, ReadOnlyAttribute),
    };
}
