// FlushFileBuffers, wrapped when the test program is linked
// (-Wl,--wrap=_imp__FlushFileBuffers@4): the code's calls go through this
// pointer instead, which waits while the syncs are held and then makes the
// system's own call.
#include "held_syncs.h"

#include <windows.h>

namespace {

using FlushFile = BOOL(WINAPI*)(HANDLE);

} // namespace

// The linker's names for the import pointer and its wrap, with the leading
// underscore of 32-bit Windows.
extern "C" {
extern FlushFile RealFlushFileBuffers asm("___real__imp__FlushFileBuffers@4");
}

namespace {

BOOL WINAPI HeldFlushFileBuffers(HANDLE file) {
    WaitWhileSyncsHeld();
    return RealFlushFileBuffers(file);
}

} // namespace

extern "C" {
FlushFile WrapFlushFileBuffers asm("___wrap__imp__FlushFileBuffers@4") = HeldFlushFileBuffers;
}
