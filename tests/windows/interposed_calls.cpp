// The Windows calls of the file object (os/windows/file.cpp), interposed for
// the write fault tests. The file object calls each through the pointer that
// the import table holds for it, __imp__NAME@BYTES (32-bit stdcall names);
// the test program is linked with --wrap=_imp__NAME@BYTES for each
// (tests/windows/CMakeLists.txt), so that every such call in the program
// reads the pointer ___wrap__imp__NAME@BYTES defined here instead, and
// ___real__imp__NAME@BYTES is the import table's own.
#include "call_watch.h"
#include "child_process.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace {

// The watched file's handle while it is open; no file's handle is null.
constinit HANDLE g_terrain = nullptr;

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

// The watched file, whatever form of its name the program opens it by:
// the name itself, or it in the extended form \\?\NAME.
bool NamesTerrain(const wchar_t* name) {
    if (!Watching() || name == nullptr) {
        return false;
    }
    const std::wstring terrain = Wide(TheWatch().terrainPath);
    const std::wstring_view given(name);
    return given == terrain || given == LR"(\\?\)" + terrain;
}

// The error a failing call leaves for GetLastError.
DWORD ErrorOf(Fault fault) { return fault == Fault::Full ? ERROR_DISK_FULL : ERROR_IO_DEVICE; }

bool Fails(const char* call) {
    const Fault fault = FaultOf(call);
    if (fault == Fault::None) {
        return false;
    }
    SetLastError(ErrorOf(fault));
    return true;
}

using CreateFileWCall = decltype(&CreateFileW);
using GetFileTypeCall = decltype(&GetFileType);
using GetFileSizeExCall = decltype(&GetFileSizeEx);
using WriteFileCall = decltype(&WriteFile);
using FlushFileBuffersCall = decltype(&FlushFileBuffers);
using CloseHandleCall = decltype(&CloseHandle);

} // namespace

extern CreateFileWCall realCreateFileW asm("___real__imp__CreateFileW@28");
extern GetFileTypeCall realGetFileType asm("___real__imp__GetFileType@4");
extern GetFileSizeExCall realGetFileSizeEx asm("___real__imp__GetFileSizeEx@8");
extern WriteFileCall realWriteFile asm("___real__imp__WriteFile@20");
extern FlushFileBuffersCall realFlushFileBuffers asm("___real__imp__FlushFileBuffers@4");
extern CloseHandleCall realCloseHandle asm("___real__imp__CloseHandle@4");

namespace {

HANDLE WINAPI WatchedCreateFileW(LPCWSTR name, DWORD access, DWORD sharing,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                 HANDLE templateFile) {
    if (!NamesTerrain(name)) {
        return realCreateFileW(name, access, sharing, security, disposition, flags, templateFile);
    }
    TheWatch().openedAs.push_back(Narrow(name));
    if (Fails("CreateFileW")) {
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle =
        realCreateFileW(name, access, sharing, security, disposition, flags, templateFile);
    g_terrain = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    if (g_terrain != nullptr && (access & GENERIC_WRITE) != 0 &&
        (sharing & FILE_SHARE_WRITE) == 0) {
        Record({Happened::OnlyWriter});
    }
    return handle;
}

DWORD WINAPI WatchedGetFileType(HANDLE handle) {
    return OnTerrain(handle) && Fails("GetFileType") ? FILE_TYPE_UNKNOWN : realGetFileType(handle);
}

BOOL WINAPI WatchedGetFileSizeEx(HANDLE handle, PLARGE_INTEGER size) {
    return OnTerrain(handle) && Fails("GetFileSizeEx") ? FALSE : realGetFileSizeEx(handle, size);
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
    if (result != 0 && size == 1 && position != nullptr) {
        const std::int64_t offset = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(position->OffsetHigh) << 32U) | position->Offset);
        Record({Happened::Write, offset, *static_cast<const unsigned char*>(buffer)});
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
        Record({Happened::Sync});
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
    Record({Happened::Close});
    return fails ? FALSE : result;
}

} // namespace

extern const CreateFileWCall wrappedCreateFileW asm("___wrap__imp__CreateFileW@28");
extern const GetFileTypeCall wrappedGetFileType asm("___wrap__imp__GetFileType@4");
extern const GetFileSizeExCall wrappedGetFileSizeEx asm("___wrap__imp__GetFileSizeEx@8");
extern const WriteFileCall wrappedWriteFile asm("___wrap__imp__WriteFile@20");
extern const FlushFileBuffersCall wrappedFlushFileBuffers asm("___wrap__imp__FlushFileBuffers@4");
extern const CloseHandleCall wrappedCloseHandle asm("___wrap__imp__CloseHandle@4");
const CreateFileWCall wrappedCreateFileW = WatchedCreateFileW;
const GetFileTypeCall wrappedGetFileType = WatchedGetFileType;
const GetFileSizeExCall wrappedGetFileSizeEx = WatchedGetFileSizeEx;
const WriteFileCall wrappedWriteFile = WatchedWriteFile;
const FlushFileBuffersCall wrappedFlushFileBuffers = WatchedFlushFileBuffers;
const CloseHandleCall wrappedCloseHandle = WatchedCloseHandle;

void KillThisProcess() {
    TerminateProcess(GetCurrentProcess(), kKilledStatus);
    // TerminateProcess of the current process does not return.
    ExitProcess(kKilledStatus);
}

void SleepMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }
