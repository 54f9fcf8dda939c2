// Linked into a test build of Vantrel.exe, whose syncs it holds, as a slow or
// busy disk would, until the test lets them go: until the file that
// VANTREL_SYNC_GATE names exists. So a test can click and type while a switch
// runs, however loaded the machine. The build wraps (-Wl,--wrap) the imports
// a sync may go through, the C runtime's _commit and FlushFileBuffers: the
// code's calls go through these pointers instead, to the wait and then the
// system's own call.
#include <windows.h>

namespace {

using Commit = int(__cdecl*)(int);
using FlushFile = BOOL(WINAPI*)(HANDLE);

void WaitForGate() {
    wchar_t gate[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"VANTREL_SYNC_GATE", gate, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    while (GetFileAttributesW(gate) == INVALID_FILE_ATTRIBUTES) {
        Sleep(10);
    }
}

} // namespace

// The linker's names for the import pointers and their wraps, with the
// leading underscore of 32-bit Windows.
extern "C" {
extern Commit RealCommit asm("___real__imp___commit");
extern FlushFile RealFlushFileBuffers asm("___real__imp__FlushFileBuffers@4");
}

namespace {

int __cdecl SlowCommit(int descriptor) {
    WaitForGate();
    return RealCommit(descriptor);
}

BOOL WINAPI SlowFlushFileBuffers(HANDLE file) {
    WaitForGate();
    return RealFlushFileBuffers(file);
}

} // namespace

extern "C" {
Commit WrapCommit asm("___wrap__imp___commit") = SlowCommit;
FlushFile WrapFlushFileBuffers asm("___wrap__imp__FlushFileBuffers@4") = SlowFlushFileBuffers;
}
