// The C library's fdatasync, defined again by the test program, waits while
// the syncs are held, and then makes the sync through the C library's own.
#include "held_syncs.h"

#include <dlfcn.h>

extern "C" int fdatasync(int descriptor) {
    using Sync = int(int);
    static auto* real = reinterpret_cast<Sync*>(dlsym(RTLD_NEXT, "fdatasync"));
    WaitWhileSyncsHeld();
    return real(descriptor);
}
