// The rules of Windows paths: "\" between folders ("/" read as it), a drive's
// colon ending a name's folder part too, and an absolute name one of a drive
// (C:\...), of a share (\\server\share\...) or in the extended form of either
// (\\?\C:\..., \\?\UNC\server\share\...). Every other name, "UNC\server\..."
// or "\folder" or "C:folder" among them, Windows completes from the working
// folder or the current drive.
#include "os.h"

namespace os {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// C:\ or C:/ at the start.
bool StartsWithDrive(std::string_view name) {
    return name.size() >= 3 && IsAsciiLetter(name[0]) && name[1] == ':' && IsSeparator(name[2]);
}

// A server's or a share's name: "." and "?" are the device and extended
// forms' own (\\.\, \\?\).
bool IsShareName(std::string_view part) { return !part.empty() && part != "." && part != "?"; }

// server\share at the start, the share ending the name or followed by a
// separator.
bool StartsWithShare(std::string_view name) {
    const std::size_t serverEnd = name.find_first_of("\\/");
    if (serverEnd == std::string_view::npos || !IsShareName(name.substr(0, serverEnd))) {
        return false;
    }
    const std::string_view rest = name.substr(serverEnd + 1);
    return IsShareName(rest.substr(0, rest.find_first_of("\\/")));
}

} // namespace

std::string_view PathDelimiters() { return "\\:"; }

char DirectorySeparator() { return '\\'; }

bool IsAbsoluteFileName(std::string_view name) {
    constexpr std::string_view extended = R"(\\?\)";
    constexpr std::string_view extendedShare = R"(\\?\UNC\)";
    if (name.starts_with(extendedShare)) {
        return StartsWithShare(name.substr(extendedShare.size()));
    }
    if (name.starts_with(extended)) {
        return StartsWithDrive(name.substr(extended.size()));
    }
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
        return StartsWithShare(name.substr(2));
    }
    return StartsWithDrive(name);
}

} // namespace os
