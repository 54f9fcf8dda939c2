/*
 * Converts file names between UTF-8 and UTF-16 and completes them to absolute extended names. Both
 * converters ask the system for the length first, then fill a string of exactly that size.
 * ExtendedFileName starts from WideFileName's result, so a text refused there goes no further.
 */
#include "file_names.h"

#include <windows.h>

#include <climits>

namespace os {

std::optional<std::wstring> WideFileName(std::string_view text) {
    // An embedded NUL would end the name early and open another file.
    if (text.find('\0') != std::string_view::npos || text.size() > INT_MAX) {
        return std::nullopt;
    }
    // The conversion call fails on a zero length, so an empty text is answered here and not
    // mistaken for a bad one.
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

// Unlike WideFileName, this lets an embedded NUL through, as the length is passed explicitly.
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

std::optional<std::wstring> ExtendedFileName(std::string_view text) {
    const std::optional<std::wstring> name = WideFileName(text);
    if (!name || name->empty()) {
        return std::nullopt;
    }
    const std::wstring_view extended = LR"(\\?\)";
    if (name->starts_with(extended)) {
        return name;
    }
    // GetFullPathNameW says how long a buffer the name needs, its NUL
    // included, when the one it was given is too short.
    std::wstring full(name->size() + MAX_PATH, L'\0');
    // On success the returned length leaves out the NUL, so it is below the buffer's size. A
    // 10-character name gets 270 characters; if its full path has 300, the first call returns 301,
    // and the second returns 300 and ends the loop.
    for (;;) {
        const DWORD length =
            GetFullPathNameW(name->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    // Tested before the share case, because these prefixes also begin with two backslashes:
    // \\.\NUL would otherwise turn into \\?\UNC\.\NUL.
    if (full.starts_with(LR"(\\.\)") || full.starts_with(extended)) {
        return full;
    }
    // The share's own two leading backslashes are cut, as the prefix already ends in one.
    if (full.starts_with(LR"(\\)")) {
        return std::wstring(LR"(\\?\UNC\)") + full.substr(2);
    }
    return std::wstring(extended) + full;
}

} // namespace os
