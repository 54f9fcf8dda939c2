// The program's own file name. It comes from the module of the running
// executable; when Windows cannot report it, or it cannot be carried into
// UTF-8 exactly, there is no name rather than a near miss, so that no other
// installation's file is touched.
#include "os.h"

#include "file_names.h"

#include <windows.h>

#include <algorithm>

namespace os {

namespace {

// Long path names reach 32767 UTF-16 units; a buffer this size holds any.
constexpr DWORD kLongestModuleName = 32768;

} // namespace

std::string ExecutableFileName() {
    // GetModuleFileNameW truncates to the buffer and says so only by filling
    // it completely, so the buffer grows until the name fits with room left.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(name.size());
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), size);
        if (length == 0) {
            return std::string();
        }
        if (length < size) {
            name.resize(length);
            return Utf8FileName(name).value_or(std::string());
        }
        if (size >= kLongestModuleName) {
            return std::string();
        }
        name.resize(std::min<DWORD>(size * 2, kLongestModuleName));
    }
}

} // namespace os
