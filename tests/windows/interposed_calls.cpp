// The Windows calls of the file object (os/windows/file.cpp), interposed for
// the write fault tests. The file object calls each through the pointer that
// the import table holds for it, __imp__NAME@BYTES (32-bit stdcall names);
// the test program is linked with --wrap=_imp__NAME@BYTES for each
// (tests/windows/CMakeLists.txt), so that every such call in the program
// reads the pointer ___wrap__imp__NAME@BYTES defined here instead, and
// ___real__imp__NAME@BYTES is the import table's own. The terrain file is
// told by its volume and file index, whatever name opens it.
#include "call_watch.h"
#include "child_process.h"
#include "patch_tables.h"

#include <windows.h>

#include <string>

using CreateFileWCall = decltype(&CreateFileW);
using GetFileTypeCall = decltype(&GetFileType);
using GetFileSizeExCall = decltype(&GetFileSizeEx);
using ReadFileCall = decltype(&ReadFile);
using WriteFileCall = decltype(&WriteFile);
using FlushFileBuffersCall = decltype(&FlushFileBuffers);
using CloseHandleCall = decltype(&CloseHandle);
using LockFileExCall = decltype(&LockFileEx);
using UnlockFileExCall = decltype(&UnlockFileEx);

extern CreateFileWCall realCreateFileW asm("___real__imp__CreateFileW@28");
extern GetFileTypeCall realGetFileType asm("___real__imp__GetFileType@4");
extern GetFileSizeExCall realGetFileSizeEx asm("___real__imp__GetFileSizeEx@8");
extern ReadFileCall realReadFile asm("___real__imp__ReadFile@20");
extern WriteFileCall realWriteFile asm("___real__imp__WriteFile@20");
extern FlushFileBuffersCall realFlushFileBuffers asm("___real__imp__FlushFileBuffers@4");
extern CloseHandleCall realCloseHandle asm("___real__imp__CloseHandle@4");
extern LockFileExCall realLockFileEx asm("___real__imp__LockFileEx@24");
extern UnlockFileExCall realUnlockFileEx asm("___real__imp__UnlockFileEx@20");

namespace {

struct Identity {
    DWORD Volume = 0;
    DWORD IndexHigh = 0;
    DWORD IndexLow = 0;
};

constinit Identity g_watched;
// The watched file's handle while it is open; no file's handle is null.
constinit HANDLE g_terrain = nullptr;

bool IdentityOf(HANDLE handle, Identity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0) {
        return false;
    }
    identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
                information.nFileIndexLow};
    return true;
}

bool IsWatched(HANDLE handle) {
    Identity identity;
    return Watching() && handle != INVALID_HANDLE_VALUE && IdentityOf(handle, identity) &&
           identity.Volume == g_watched.Volume && identity.IndexHigh == g_watched.IndexHigh &&
           identity.IndexLow == g_watched.IndexLow;
}

bool OnTerrain(HANDLE handle) { return Watching() && handle != nullptr && handle == g_terrain; }

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    std::string text(wide.size() * 3, '\0');
    text.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                            static_cast<int>(text.size()), nullptr, nullptr)));
    return text;
}

bool Fails(const char* call) {
    const Fault fault = FaultOf(call);
    if (fault == Fault::None) {
        return false;
    }
    SetLastError(fault == Fault::Full ? ERROR_DISK_FULL : ERROR_IO_DEVICE);
    return true;
}

std::int64_t OffsetOf(const OVERLAPPED* position) {
    if (position == nullptr) {
        return -1;
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(position->OffsetHigh) << 32U) |
                                     position->Offset);
}

// A handle of the terrain file is watched from now on, and may be made to
// fail, in which case it is closed again. Only sharing matters of what was
// asked: an update that shares no writing makes the file its own to write.
HANDLE WINAPI WatchedCreateFileW(LPCWSTR name, DWORD access, DWORD sharing,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                 HANDLE templateFile) {
    const HANDLE handle =
        realCreateFileW(name, access, sharing, security, disposition, flags, templateFile);
    if (!IsWatched(handle)) {
        return handle;
    }
    if (Fails("CreateFileW")) {
        const DWORD error = GetLastError();
        realCloseHandle(handle);
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    g_terrain = handle;
    TheWatch().openedAs.push_back(Narrow(name));
    Record({.call = "CreateFileW", .asked = static_cast<long>(sharing)});
    return handle;
}

DWORD WINAPI WatchedGetFileType(HANDLE handle) {
    if (!OnTerrain(handle)) {
        return realGetFileType(handle);
    }
    if (Fails("GetFileType")) {
        return FILE_TYPE_UNKNOWN;
    }
    Record({"GetFileType"});
    return realGetFileType(handle);
}

BOOL WINAPI WatchedGetFileSizeEx(HANDLE handle, PLARGE_INTEGER size) {
    if (!OnTerrain(handle)) {
        return realGetFileSizeEx(handle, size);
    }
    if (Fails("GetFileSizeEx")) {
        return FALSE;
    }
    Record({"GetFileSizeEx"});
    return realGetFileSizeEx(handle, size);
}

BOOL WINAPI WatchedReadFile(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD read,
                            LPOVERLAPPED position) {
    if (!OnTerrain(handle)) {
        return realReadFile(handle, buffer, size, read, position);
    }
    if (Fails("ReadFile")) {
        return FALSE;
    }
    Record({"ReadFile", Happened::Read, OffsetOf(position)});
    return realReadFile(handle, buffer, size, read, position);
}

BOOL WINAPI WatchedWriteFile(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD written,
                             LPOVERLAPPED position) {
    if (!OnTerrain(handle)) {
        return realWriteFile(handle, buffer, size, written, position);
    }
    if (Fails("WriteFile")) {
        return FALSE;
    }
    BeforeWrite();
    const BOOL result = realWriteFile(handle, buffer, size, written, position);
    if (result != 0 && size == 1) {
        Record({"WriteFile", Happened::Write, OffsetOf(position),
                *static_cast<const unsigned char*>(buffer)});
    }
    return result;
}

BOOL WINAPI WatchedFlushFileBuffers(HANDLE handle) {
    if (!OnTerrain(handle)) {
        return realFlushFileBuffers(handle);
    }
    if (Fails("FlushFileBuffers")) {
        return FALSE;
    }
    const BOOL result = realFlushFileBuffers(handle);
    if (result != 0) {
        Record({"FlushFileBuffers", Happened::Sync});
    }
    return result;
}

BOOL WINAPI WatchedCloseHandle(HANDLE handle) {
    if (!OnTerrain(handle)) {
        return realCloseHandle(handle);
    }
    g_terrain = nullptr;
    // A failing close still lets go of the handle.
    const bool fails = Fails("CloseHandle");
    const BOOL result = realCloseHandle(handle);
    Record({"CloseHandle"});
    return fails ? FALSE : result;
}

// A lock is told by where it starts and, taken, by how it was asked for.
BOOL WINAPI WatchedLockFileEx(HANDLE handle, DWORD flags, DWORD reserved, DWORD lengthLow,
                              DWORD lengthHigh, LPOVERLAPPED position) {
    if (!OnTerrain(handle)) {
        return realLockFileEx(handle, flags, reserved, lengthLow, lengthHigh, position);
    }
    if (Fails("LockFileEx")) {
        return FALSE;
    }
    const BOOL result = realLockFileEx(handle, flags, reserved, lengthLow, lengthHigh, position);
    if (result != 0) {
        Record({.call = "LockFileEx",
                .offset = OffsetOf(position),
                .asked = static_cast<long>(flags)});
    }
    return result;
}

BOOL WINAPI WatchedUnlockFileEx(HANDLE handle, DWORD reserved, DWORD lengthLow, DWORD lengthHigh,
                                LPOVERLAPPED position) {
    if (!OnTerrain(handle)) {
        return realUnlockFileEx(handle, reserved, lengthLow, lengthHigh, position);
    }
    if (Fails("UnlockFileEx")) {
        return FALSE;
    }
    const BOOL result = realUnlockFileEx(handle, reserved, lengthLow, lengthHigh, position);
    if (result != 0) {
        Record({.call = "UnlockFileEx", .offset = OffsetOf(position)});
    }
    return result;
}

} // namespace

extern const CreateFileWCall wrappedCreateFileW asm("___wrap__imp__CreateFileW@28");
extern const GetFileTypeCall wrappedGetFileType asm("___wrap__imp__GetFileType@4");
extern const GetFileSizeExCall wrappedGetFileSizeEx asm("___wrap__imp__GetFileSizeEx@8");
extern const ReadFileCall wrappedReadFile asm("___wrap__imp__ReadFile@20");
extern const WriteFileCall wrappedWriteFile asm("___wrap__imp__WriteFile@20");
extern const FlushFileBuffersCall wrappedFlushFileBuffers asm("___wrap__imp__FlushFileBuffers@4");
extern const CloseHandleCall wrappedCloseHandle asm("___wrap__imp__CloseHandle@4");
extern const LockFileExCall wrappedLockFileEx asm("___wrap__imp__LockFileEx@24");
extern const UnlockFileExCall wrappedUnlockFileEx asm("___wrap__imp__UnlockFileEx@20");
const CreateFileWCall wrappedCreateFileW = WatchedCreateFileW;
const GetFileTypeCall wrappedGetFileType = WatchedGetFileType;
const GetFileSizeExCall wrappedGetFileSizeEx = WatchedGetFileSizeEx;
const ReadFileCall wrappedReadFile = WatchedReadFile;
const WriteFileCall wrappedWriteFile = WatchedWriteFile;
const FlushFileBuffersCall wrappedFlushFileBuffers = WatchedFlushFileBuffers;
const CloseHandleCall wrappedCloseHandle = WatchedCloseHandle;
const LockFileExCall wrappedLockFileEx = WatchedLockFileEx;
const UnlockFileExCall wrappedUnlockFileEx = WatchedUnlockFileEx;

bool IdentifyWatchedFile(const std::string& path) {
    g_terrain = nullptr;
    // Asking for no access at all conflicts with no sharing mode.
    const HANDLE handle = realCreateFileW(Wide(path).c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool identified = IdentityOf(handle, g_watched);
    realCloseHandle(handle);
    return identified;
}

std::vector<Event> CallsBeforeTheReads() {
    // The open that shares only reading, which makes the file this copy's
    // alone to write, the check that it is a disk file, its length, and the
    // table's stretch locked against everyone else's byte-range locks,
    // without waiting for one.
    return {{.call = "CreateFileW", .asked = FILE_SHARE_READ},
            {"GetFileType"},
            {"GetFileSizeEx"},
            {.call = "LockFileEx",
             .offset = DefaultData.front().Offset,
             .asked = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY}};
}

std::vector<Event> CallsAfterTheLastSync() {
    // The lock let go before the handle goes, as Windows may keep a lock
    // a while after the close.
    return {{.call = "UnlockFileEx", .offset = DefaultData.front().Offset}, {"CloseHandle"}};
}

void KillThisProcess() {
    TerminateProcess(GetCurrentProcess(), kKilledStatus);
    ExitProcess(kKilledStatus); // never reached: a process ended at once ends here
}

void SleepMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }
