#include "system_files.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>

namespace os {

namespace {

// Windows names files in UTF-16; the program keeps them as UTF-8 so that any
// folder works, even one the ANSI code page cannot spell. These two are the
// only places where the two meet.

// Nothing when text is not valid UTF-8: a replacement character in its place
// could name, and open, another file.
std::optional<std::wstring> Utf16FromUtf8(std::string_view text) {
    if (text.empty()) {
        return std::wstring();
    }
    if (text.size() > INT_MAX) {
        return std::nullopt;
    }
    const int length = static_cast<int>(text.size());
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (wideLength <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                            wideLength) != wideLength) {
        return std::nullopt;
    }
    return wide;
}

std::string Utf8FromUtf16(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) {
        return std::string();
    }
    const int length = static_cast<int>(text.size());
    const int narrowLength =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (narrowLength <= 0) {
        return std::string();
    }
    std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), narrowLength, nullptr,
                            nullptr) != narrowLength) {
        return std::string();
    }
    return narrow;
}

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
            return Utf8FromUtf16(name);
        }
        if (size >= kLongestModuleName) {
            return std::string();
        }
        name.resize(std::min<DWORD>(size * 2, kLongestModuleName));
    }
}

std::string_view PathDelimiters() { return "\\:"; }

char DirectorySeparator() { return '\\'; }

// The file system ignores case itself.
std::string ExistingCaseOf(const std::string& path, int /*trailing*/) { return path; }

std::FILE* OpenFile(const std::string& path, const char* mode) {
    // An embedded NUL would end the name early and open another file.
    if (path.find('\0') != std::string::npos) {
        return nullptr;
    }
    const std::optional<std::wstring> widePath = Utf16FromUtf8(path);
    const std::optional<std::wstring> wideMode = Utf16FromUtf8(mode);
    if (!widePath || widePath->empty() || !wideMode) {
        return nullptr;
    }
    return _wfopen(widePath->c_str(), wideMode->c_str());
}

} // namespace os
