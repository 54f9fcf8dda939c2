// File names between the program's UTF-8 and the UTF-16 of Windows' wide file
// API, so that any folder works: one the ANSI code page cannot spell, and one
// past the 260 characters of MAX_PATH.
// The program's texts meet UTF-16 in two places, each with its own policy:
// here, for names of files, a text that cannot be carried exactly is refused,
// since a replacement character in its place could name, and open, another
// file; the Win32 backend's window texts (forms/win32/wide_text.h) are only
// shown, so there a bad byte becomes U+FFFD instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

// Nothing when text is not valid UTF-8 or holds a NUL.
std::optional<std::wstring> WideFileName(std::string_view text);

// Nothing when name is not valid UTF-16 (a lone surrogate).
std::optional<std::string> Utf8FileName(std::wstring_view name);

// The name under which the wide file API opens a file whatever its length:
// absolute, completed as Windows completes any name (from the working
// folder, with "." and ".." resolved, "/" read as "\", trailing dots and
// spaces dropped), and then in the form \\?\C:\... (\\?\UNC\server\share\...
// for a share), which every Windows version takes past MAX_PATH (260
// characters) and passes on unchanged. A name already in that form, and a
// device's (\\.\NUL), stay as they are. Nothing when text is no file name
// WideFileName takes, or Windows cannot complete it.
std::optional<std::wstring> ExtendedFileName(std::string_view text);

} // namespace os
