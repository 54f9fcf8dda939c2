// What stands at the terrain file's path is not always a file the program
// may patch: something that is not a regular file is never read or written
// and never holds the program up, and a file another process has open, as a
// running host has, is left alone until it lets go.
#include "target_file.h"

#include "temp_folder.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace fs = std::filesystem;

namespace {

struct Special {
    const char* what;
    std::function<void(const fs::path&)> make;
};

void MakeFifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }

void MakeSocket(const fs::path& path) {
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(listening);
}

} // namespace

// Each of these would block an open or a read, or give bytes that are no
// terrain data. A test that hangs here has failed.
TEST(SpecialFiles, WhatIsNotARegularFileCountsAsMissing) {
    const Special specials[] = {
        {"a FIFO", MakeFifo},
        {"a character device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a socket", MakeSocket},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Special& special : specials) {
        SCOPED_TRACE(special.what);
        TempFolder folder;
        const fs::path path = folder.Path() / "qtv7eur.lcf";
        special.make(path);
        EXPECT_FALSE(ProbeInstalled(Utf8(path)));
        EXPECT_EQ(WriteTable(Utf8(path), NewData), WriteResult::CouldNotOpen);
    }
}

TEST(SpecialFiles, AFifoWithAWriterIsNeitherReadNorWritten) {
    TempFolder folder;
    const fs::path path = folder.Path() / "qtv7eur.lcf";
    MakeFifo(path);
    // A writer that sends the probe's new value, should anything read it.
    const int writer = open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const unsigned char eights[64] = {8, 8, 8, 8, 8, 8, 8, 8};
    ASSERT_GT(write(writer, eights, sizeof eights), 0);
    EXPECT_FALSE(ProbeInstalled(Utf8(path)));
    EXPECT_EQ(WriteTable(Utf8(path), NewData), WriteResult::CouldNotOpen);
    // Nothing was taken from the pipe.
    unsigned char left[sizeof eights];
    EXPECT_EQ(read(writer, left, sizeof left), static_cast<ssize_t>(sizeof left));
    close(writer);
}

TEST(SpecialFiles, AFileAnotherProcessHasOpenIsProbedButWrittenOnlyOnceItLetsGo) {
    TempFolder folder;
    const fs::path path = folder.Path() / "qtv7eur.lcf";
    const Bytes bytes = MakeTerrainFile(path, NewData, kTerrainFileSize, 3);

    // A host that holds the file open for reading, as it would while it runs.
    int holding[2];
    int release[2];
    ASSERT_EQ(pipe(holding), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t host = fork();
    if (host == 0) {
        const int file = open(path.c_str(), O_RDONLY);
        char byte = 1;
        const bool told = write(holding[1], &byte, 1) == 1;
        const bool released = read(release[0], &byte, 1) == 1;
        _exit(file >= 0 && told && released ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(holding[0], &byte, 1), 1);

    EXPECT_TRUE(ProbeInstalled(Utf8(path)));
    EXPECT_EQ(WriteTable(Utf8(path), DefaultData), WriteResult::CouldNotOpen);
    EXPECT_EQ(ReadFileBytes(path), bytes);

    ASSERT_EQ(write(release[1], &byte, 1), 1);
    int status = 0;
    waitpid(host, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(WriteTable(Utf8(path), DefaultData), WriteResult::Written);
    EXPECT_FALSE(ProbeInstalled(Utf8(path)));
    for (int end : {holding[0], holding[1], release[0], release[1]}) {
        close(end);
    }
}
