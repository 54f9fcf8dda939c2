// Opening the terrain file for one operation, on POSIX calls.
//
// - Only a regular file is ever read or written: the open does not block
//   (a FIFO or a device at the path would otherwise hold the dialog for good),
//   and whatever else it opened is closed again unread.
// - An update holds an advisory lock, taken without waiting, for as long as
//   the file is open, so that of two copies of the program switching at once
//   only one writes. It also leaves alone a file that any other process has
//   open, as a host running under Windows' sharing rules would be refused.
// - A sync is fdatasync: the bytes written reach the device, and no later
//   write can be put there before them.
#include "os.h"

#include "open_elsewhere.h"
#include "positioned_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace os {

namespace {

// Nothing but "rb" and "rb+" is ever asked for; -1 for anything else.
int OpenFlagsFor(std::string_view mode) {
    if (mode == "rb") {
        return O_RDONLY;
    }
    if (mode == "rb+") {
        return O_RDWR;
    }
    return -1;
}

bool MayUpdate(int descriptor, const struct stat& status) {
    return flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
           !FindOpenElsewhere(status.st_dev, status.st_ino).Found;
}

} // namespace

File OpenFile(const std::string& path, const char* mode) {
    const int flags = OpenFlagsFor(mode);
    if (flags < 0) {
        errno = EINVAL;
        return {};
    }
    const int descriptor = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return {};
    }
    struct stat status {};
    const bool usable = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                        (flags == O_RDONLY || MayUpdate(descriptor, status));
    if (!usable) {
        close(descriptor);
        return {};
    }
    // O_NONBLOCK does not change how a regular file is read or written.
    std::FILE* stream = OpenPositionedStream(descriptor, mode);
    if (stream == nullptr) {
        return {};
    }
    return {stream, descriptor, static_cast<std::int64_t>(status.st_size)};
}

bool SyncData(const File& file) {
    return std::fflush(file.Stream) == 0 && fdatasync(file.Descriptor) == 0;
}

bool CloseFile(File& file) {
    // The stream owns the descriptor and closes it, lock and all.
    const bool closed = std::fclose(file.Stream) == 0;
    file = {};
    return closed;
}

} // namespace os
