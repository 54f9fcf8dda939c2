// A shared library for LD_PRELOAD that holds every fdatasync of the program
// it is loaded into, as a slow or busy disk would, until the test lets it
// go: until the file that VANTREL_SYNC_GATE names exists. So a test can
// click and type while a switch runs, however loaded the machine. The sync
// itself is the C library's, made after the wait.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" int fdatasync(int descriptor) {
    using Sync = int(int);
    static auto* real = reinterpret_cast<Sync*>(dlsym(RTLD_NEXT, "fdatasync"));
    // Read once, before the first sync: the program sets no variable.
    static const char* gate = std::getenv("VANTREL_SYNC_GATE");
    while (gate != nullptr && access(gate, F_OK) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return real(descriptor);
}
