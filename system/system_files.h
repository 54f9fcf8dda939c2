// What the core needs from the operating system: the program's own file
// name, the rules of its paths, and opening a file by a UTF-8 name.
// Each system has one implementation folder; the build picks it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace os {

// Full UTF-8 file name of the running executable, as the system reports it
// (never taken from the command line or the working directory).
std::string ExecutableFileName();

// The characters after which a file name's directory part ends.
std::string_view PathDelimiters();

// The separator used to join folder names.
char DirectorySeparator();

// The name under which path exists, matching its last `trailing` components
// without regard to ASCII case where the file system would not; path itself
// when it exists or when nothing matches.
std::string ExistingCaseOf(const std::string& path, int trailing);

// A stdio stream on the file of a UTF-8 name, for mode "rb" (reading) or
// "rb+" (updating in place a file that exists; never created or truncated),
// as std::fopen gives it; nullptr when it cannot be opened.
std::FILE* OpenFile(const std::string& path, const char* mode);

} // namespace os
