#include "file_lease.h"

#include <fcntl.h>

#include <csignal>
#include <utility>

namespace os {

WriteLease::~WriteLease() { Release(); }

bool WriteLease::Take(int descriptor) {
    if (fcntl(descriptor, F_SETSIG, SIGURG) != 0 || fcntl(descriptor, F_SETLEASE, F_WRLCK) != 0) {
        return false;
    }
    descriptor_ = descriptor;
    return true;
}

bool WriteLease::Release() {
    if (descriptor_ < 0) {
        return true;
    }
    return fcntl(std::exchange(descriptor_, -1), F_SETLEASE, F_UNLCK) == 0;
}

} // namespace os
