/*
 * Wraps a descriptor in a stdio stream through four callbacks that share one heap-allocated
 * PositionedFile, handed to each of them as the cookie. Reads and writes advance its offset, seeks
 * set it, and closing the stream frees it.
 */
#include "positioned_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace os {

namespace {

struct PositionedFile {
    int Descriptor;
    off_t Position = 0;
};

ssize_t ReadAt(void* cookie, char* buffer, std::size_t size) {
    auto* file = static_cast<PositionedFile*>(cookie);
    const ssize_t read = pread(file->Descriptor, buffer, size, file->Position);
    // The offset moves only by the bytes really read, so after end of file (0) or an error (-1) it
    // still marks the same place.
    if (read > 0) {
        file->Position += read;
    }
    return read;
}

ssize_t WriteAt(void* cookie, const char* buffer, std::size_t size) {
    auto* file = static_cast<PositionedFile*>(cookie);
    const ssize_t written = pwrite(file->Descriptor, buffer, size, file->Position);
    if (written > 0) {
        file->Position += written;
    }
    return written;
}

int SeekTo(void* cookie, off64_t* offset, int whence) {
    auto* file = static_cast<PositionedFile*>(cookie);
    off_t base = 0;
    if (whence == SEEK_CUR) {
        base = file->Position;
    } else if (whence == SEEK_END) {
        struct stat status {};
        if (fstat(file->Descriptor, &status) != 0) {
            return -1;
        }
        base = status.st_size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // In a 10-byte file, SEEK_END with -12 gives -2 and is refused, leaving Position as it was; a
    // place past the end is accepted.
    if (base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    file->Position = base + *offset;
    *offset = file->Position;
    return 0;
}

int CloseAt(void* cookie) {
    auto* file = static_cast<PositionedFile*>(cookie);
    const int result = close(file->Descriptor);
    // Freed even when close fails, since the stream makes no further call with this cookie.
    delete file;
    return result;
}

} // namespace

std::FILE* OpenPositionedStream(int descriptor, const char* mode) {
    auto* file = new PositionedFile{descriptor};
    std::FILE* stream = fopencookie(file, mode, {ReadAt, WriteAt, SeekTo, CloseAt});
    if (stream == nullptr) {
        // Without a stream CloseAt will never run, so both the descriptor and its record are
        // released here.
        close(descriptor);
        delete file;
        return nullptr;
    }
    // Every access is one byte at a known place; a buffer would only read the
    // block around each seek for nothing, and hold writes back from a sync.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

} // namespace os
