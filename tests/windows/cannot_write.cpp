// Where Windows keeps a switch out: another program's handle whose sharing
// the switch's open cannot meet, as a running host's, and the read-only
// attribute. Windows judges every handle alike, so a handle of this process
// stands for another program's. A folder only administrators may write
// cannot be made by a test run without their rights, and under Wine not at
// all: it has no row.
#include "cannot_write.h"

#include "terrain_maker.h"

#include <windows.h>

#include <string>

namespace fs = std::filesystem;

namespace {

CannotWriteMade OpenedWith(const fs::path& terrain, DWORD access, DWORD sharing) {
    const HANDLE handle = CreateFileW(terrain.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {nullptr,
                "the file could not be held (error " + std::to_string(GetLastError()) + ")"};
    }
    return {std::shared_ptr<void>(handle, [](HANDLE held) { CloseHandle(held); }), ""};
}

CannotWriteMade ReadOnlyAttribute(const fs::path& terrain) {
    std::wstring name = terrain.wstring();
    if (SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY) == 0) {
        return {nullptr, "the attribute could not be set"};
    }
    auto clear = std::shared_ptr<void>(
        nullptr, [name](void*) { SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL); });
    const HANDLE writable =
        CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writable != INVALID_HANDLE_VALUE) {
        CloseHandle(writable);
        return {nullptr, "this system writes read-only files (Wine does when run by root)"};
    }
    return {clear, ""};
}

} // namespace

std::vector<CannotWrite> CannotWriteCases() {
    return {
        CannotWriteRow("a holder that denies writing", SwitchBlock::InUse, false,
                       [](const fs::path& terrain) {
                           return OpenedWith(terrain, GENERIC_READ, FILE_SHARE_READ);
                       }),
        CannotWriteRow("a writer that shares everything", SwitchBlock::InUse, false,
                       [](const fs::path& terrain) {
                           return OpenedWith(terrain, GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE |
                                                 FILE_SHARE_DELETE);
                       }),
        CannotWriteRow("the read-only attribute", SwitchBlock::ReadOnly, false, ReadOnlyAttribute),
    };
}
