#include "file_lease.h"

#include <fcntl.h>

#include <cerrno>

#include <utility>

namespace os {

namespace {

struct sigaction Ignoring() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return ignore;
}

} // namespace

WriteLease::~WriteLease() { Release(); }

bool WriteLease::Take(int descriptor) {
    if (!IgnoreBreaks()) {
        return false;
    }
    if (fcntl(descriptor, F_SETLEASE, F_WRLCK) != 0) {
        const int refused = errno;
        StopIgnoringBreaks();
        errno = refused;
        return false;
    }
    descriptor_ = descriptor;
    return true;
}

bool WriteLease::Release() {
    if (descriptor_ < 0) {
        return true;
    }
    const bool released = fcntl(std::exchange(descriptor_, -1), F_SETLEASE, F_UNLCK) == 0;
    StopIgnoringBreaks();
    return released;
}

// Only a SIGIO at its default, which would end the process, is changed;
// false when it is at its default and stays there.
bool WriteLease::IgnoreBreaks() {
    struct sigaction current {};
    if (sigaction(SIGIO, nullptr, &current) != 0) {
        return false;
    }
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) {
        return true;
    }
    const struct sigaction ignore = Ignoring();
    ignoring_ = sigaction(SIGIO, &ignore, &previous_) == 0;
    return ignoring_;
}

// A break's SIGIO still pending, where a thread blocks SIGIO, is discarded
// by ignoring SIGIO once more, before the default comes back.
void WriteLease::StopIgnoringBreaks() {
    if (!std::exchange(ignoring_, false)) {
        return;
    }
    const struct sigaction ignore = Ignoring();
    sigaction(SIGIO, &ignore, nullptr);
    sigaction(SIGIO, &previous_, nullptr);
}

} // namespace os
