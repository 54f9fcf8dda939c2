// What the file access suite (file_access_test.cpp) does each system's own
// way: how another program holds a file, how a file is made read-only, how a
// second writer tries to get in, how a sparse file is made, and what can
// stand at a path without being a regular file. Each system's test folder
// defines these in its file_access_system.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Another program's hold on a file, kept until it lets go.
class HeldFile {
public:
    HeldFile() = default;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    virtual ~HeldFile() = default;
    // Lets go of the file; false when it never held it.
    virtual bool Release() = 0;
};

struct WayToHold {
    const char* what;
    bool probed; // whether the program may still read the file meanwhile
    // Holds the file; nothing when it could not.
    std::function<std::unique_ptr<HeldFile>(const std::filesystem::path&)> hold;
};

// The ways another program, such as the running host, holds the file while
// it must be left alone.
std::vector<WayToHold> WaysToHold();

struct ReadOnlyRun {
    std::string cannot; // why this system lets body write the file all the same
    int result = -1;    // what body returned (0 to 255)
};

// Runs body where file is read-only to it, as this system makes a file
// read-only, and makes the file writable again afterwards.
ReadOnlyRun RunWhileReadOnly(const std::filesystem::path& file, const std::function<int()>& body);

// Whether a writer such as a second copy of the program gets to write file
// now, while this process updates it.
bool AnotherWriterGetsIn(const std::filesystem::path& file);

// Whether a reader may open the file while it is updated, or waits until
// the update is done.
extern const bool kReadersGetInDuringAnUpdate;

// Makes file `size` bytes long, all of them zero, taking no room on the disk.
bool MakeSparseFile(const std::filesystem::path& file, std::int64_t size);

struct NotARegularFile {
    const char* what;
    // Makes it, at `at` where it is made there; gives the UTF-8 name of it.
    std::function<std::string(const std::filesystem::path& at)> make;
};

// What this system can have at the terrain file's path that is no regular file.
std::vector<NotARegularFile> NotRegularFiles();
