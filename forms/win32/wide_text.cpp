/*
 * Converts in two passes, one to measure and one to fill; text that cannot be converted gives an
 * empty string.
 */
#include "wide_text.h"

#include <windows.h>

#include <climits>

std::wstring WideText(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) {
        return std::wstring();
    }
    const int length = static_cast<int>(utf8.size());
    // The explicit length leaves out a terminator: "abc" measures 3.
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (wideLength <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), wideLength);
    return wide;
}
