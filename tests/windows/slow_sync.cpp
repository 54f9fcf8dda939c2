// Linked into a test build of Vantrel.exe, whose syncs it makes two seconds
// slower, as on a slow or busy disk, so that a test can click and type while
// a switch runs. The build wraps (-Wl,--wrap) the imports a sync may go
// through, the C runtime's _commit and FlushFileBuffers: the code's calls go
// through these pointers instead, to a wait and then the system's own call.
#include <windows.h>

namespace {

constexpr DWORD kDelayMilliseconds = 2000;

using Commit = int(__cdecl*)(int);
using FlushFile = BOOL(WINAPI*)(HANDLE);

} // namespace

// The linker's names for the import pointers and their wraps, with the
// leading underscore of 32-bit Windows.
extern "C" {
extern Commit RealCommit asm("___real__imp___commit");
extern FlushFile RealFlushFileBuffers asm("___real__imp__FlushFileBuffers@4");
}

namespace {

int __cdecl SlowCommit(int descriptor) {
    Sleep(kDelayMilliseconds);
    return RealCommit(descriptor);
}

BOOL WINAPI SlowFlushFileBuffers(HANDLE file) {
    Sleep(kDelayMilliseconds);
    return RealFlushFileBuffers(file);
}

} // namespace

extern "C" {
Commit WrapCommit asm("___wrap__imp___commit") = SlowCommit;
FlushFile WrapFlushFileBuffers asm("___wrap__imp__FlushFileBuffers@4") = SlowFlushFileBuffers;
}
