// What the program needs from the operating system: its own file name, the
// rules of its paths, and the terrain file opened, synced and sized by a
// UTF-8 name. The core uses all of it; the entry only the program's own name,
// for the application's title. Each system has one implementation folder; the
// build picks it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace os {

// Full UTF-8 file name of the running executable, as the system reports it
// (never taken from the command line or the working directory); empty when
// the system cannot report it, or not exactly, so that no other file is
// ever taken for the program's.
std::string ExecutableFileName();

// The characters after which a file name's directory part ends.
std::string_view PathDelimiters();

// The separator used to join folder names.
char DirectorySeparator();

// The name under which path exists, matching its last `trailing` components
// without regard to ASCII case where the file system would not; path itself
// when it exists or when nothing matches.
std::string ExistingCaseOf(const std::string& path, int trailing);

// A file opened for one operation: an unbuffered stdio stream, the system's
// descriptor of the same open file, to sync it, and the file's length in
// bytes when it was opened, as the check that it is a regular file read it.
struct File {
    std::FILE* Stream = nullptr;
    int Descriptor = -1;
    std::int64_t Size = 0;

    explicit operator bool() const { return Stream != nullptr; }
};

// Opens the regular file of a UTF-8 name for mode "rb" (reading) or "rb+"
// (updating in place a file that exists; never created or truncated). A path
// that is not a regular file is refused without blocking on it. For "rb+"
// the file is this program's alone to write until it is closed: refused when
// another writer has it, and, where the system cannot enforce sharing, when
// any other process has it open. An empty File when refused or not opened.
File OpenFile(const std::string& path, const char* mode);

// Flushes the stream and makes everything written so far durable on the
// device, so that no later write can reach the disk before it.
bool SyncData(const File& file);

// Closes the stream and the descriptor with it; false when the close failed.
bool CloseFile(File& file);

} // namespace os
