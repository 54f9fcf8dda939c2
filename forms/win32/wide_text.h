// The component layer's UTF-8 text as the UTF-16 text of Windows' wide API.
// Only the Win32 backend converts; the rest of the program never sees UTF-16.
#pragma once

#include <string>
#include <string_view>

// Captions and titles are only shown, never used to name a file, so a byte
// that is not valid UTF-8 becomes U+FFFD rather than losing the whole text.
std::wstring WideText(std::string_view utf8);
