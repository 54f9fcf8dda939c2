// The component layer's UTF-8 text as the UTF-16 text of Windows' wide API,
// for window texts: captions and titles. This is one of the two places where
// UTF-8 meets UTF-16; the other is the system layer's file names, in
// os/windows/file_names.h, and each treats text it cannot carry in its own way:
// - window texts are only shown, never used to name a file, so a byte that is
//   not valid UTF-8 becomes U+FFFD rather than losing the whole text;
// - a file name that is not valid UTF-8, or UTF-16 that UTF-8 cannot carry,
//   is refused, as a replacement character in its place could name, and
//   open, another file.
#pragma once

#include <string>
#include <string_view>

std::wstring WideText(std::string_view utf8);
