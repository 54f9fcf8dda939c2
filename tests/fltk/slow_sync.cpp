// A shared library for LD_PRELOAD that makes every fdatasync of the program
// it is loaded into take two seconds longer, as on a slow or busy disk, so
// that a test can click and type while a switch runs. The sync itself is the
// C library's, made after the wait.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern "C" int fdatasync(int descriptor) {
    using Sync = int(int);
    static auto* real = reinterpret_cast<Sync*>(dlsym(RTLD_NEXT, "fdatasync"));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return real(descriptor);
}
