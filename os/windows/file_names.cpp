#include "file_names.h"

#include <windows.h>

#include <climits>

namespace os {

std::optional<std::wstring> WideFileName(std::string_view text) {
    // An embedded NUL would end the name early and open another file.
    if (text.find('\0') != std::string_view::npos || text.size() > INT_MAX) {
        return std::nullopt;
    }
    if (text.empty()) {
        return std::wstring();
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

std::optional<std::string> Utf8FileName(std::wstring_view name) {
    if (name.size() > INT_MAX) {
        return std::nullopt;
    }
    if (name.empty()) {
        return std::string();
    }
    const int length = static_cast<int>(name.size());
    const int narrowLength = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name.data(), length,
                                                 nullptr, 0, nullptr, nullptr);
    if (narrowLength <= 0) {
        return std::nullopt;
    }
    std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name.data(), length, narrow.data(),
                            narrowLength, nullptr, nullptr) != narrowLength) {
        return std::nullopt;
    }
    return narrow;
}

} // namespace os
