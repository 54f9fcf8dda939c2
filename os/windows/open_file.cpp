// Opening the terrain file for one operation, on the C runtime's wide calls.
//
// - Only a regular file is ever read or written; a device name is closed
//   again unread.
// - An update denies shared writing for as long as the file is open: of two
//   copies of the program switching at once only one writes, and a host that
//   has the file open for writing refuses the update itself.
// - A sync is _commit, which is FlushFileBuffers: the bytes written reach the
//   device, and no later write can be put there before them.
// - Sizes are 64-bit: a long would refuse, or wrap around, past 2 GiB.
#include "os.h"

#include "file_names.h"

#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

namespace os {

namespace {

std::FILE* OpenStream(const std::wstring& path, std::string_view mode) {
    if (mode == "rb") {
        return _wfopen(path.c_str(), L"rb");
    }
    if (mode == "rb+") {
        return _wfsopen(path.c_str(), L"rb+", _SH_DENYWR);
    }
    errno = EINVAL;
    return nullptr;
}

// The length of the regular file open at descriptor; nothing for anything else.
std::optional<std::int64_t> RegularFileSize(int descriptor) {
    struct _stati64 status {};
    if (_fstati64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        return std::nullopt;
    }
    return status.st_size;
}

} // namespace

File OpenFile(const std::string& path, const char* mode) {
    const std::optional<std::wstring> widePath = WideFileName(path);
    if (!widePath || widePath->empty()) {
        return {};
    }
    std::FILE* stream = OpenStream(*widePath, mode);
    if (stream == nullptr) {
        return {};
    }
    const int descriptor = _fileno(stream);
    const std::optional<std::int64_t> size = RegularFileSize(descriptor);
    if (!size) {
        std::fclose(stream);
        return {};
    }
    // Every access is one byte at a known place; a buffer would only read the
    // block around each seek for nothing, and hold writes back from a sync.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return {stream, descriptor, *size};
}

bool SyncData(const File& file) {
    return std::fflush(file.Stream) == 0 && _commit(file.Descriptor) == 0;
}

bool CloseFile(File& file) {
    const bool closed = std::fclose(file.Stream) == 0;
    file = {};
    return closed;
}

} // namespace os
