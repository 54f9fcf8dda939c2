// A FIFO at the terrain file's path: the data waiting in it is no terrain
// data, and the program must neither take it nor block on it, nor let a
// writer waiting in its open through. (What else is no regular file, and a
// file another process holds, are in the file access suite.)
#include "target_file.h"

#include "temp_folder.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(SpecialFiles, AFifoWithAWriterIsNeitherReadNorWritten) {
    TempFolder folder;
    const fs::path path = folder.Path() / "qtv7eur.lcf";
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    // A writer that sends the probe's new value, should anything read it.
    const int writer = open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const unsigned char eights[64] = {8, 8, 8, 8, 8, 8, 8, 8};
    ASSERT_GT(write(writer, eights, sizeof eights), 0);
    EXPECT_FALSE(ProbeInstalled(TargetAt(path)));
    EXPECT_EQ(WriteTable(TargetAt(path), NewData), WriteResult::CouldNotOpen);
    // Nothing was taken from the pipe.
    unsigned char left[sizeof eights];
    EXPECT_EQ(read(writer, left, sizeof left), static_cast<ssize_t>(sizeof left));
    close(writer);
}

// A writer waiting in its open of a FIFO is let through by any open for
// reading, and is ended by SIGPIPE on its first write once that reader has
// closed again. The program only looks at what stands at the path, without
// opening it, so the writer keeps waiting through a probe and a click.
TEST(SpecialFiles, AFifoWritersWaitLastsThroughAProbeAndAClick) {
    TempFolder folder;
    const fs::path path = folder.Path() / "qtv7eur.lcf";
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    int through[2];
    ASSERT_EQ(pipe(through), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        close(through[0]);
        const int fifo = open(path.c_str(), O_WRONLY);
        const char byte = 1;
        const bool told = write(through[1], &byte, 1) == 1;
        _exit(fifo >= 0 && told && write(fifo, &byte, 1) == 1 ? 0 : 1);
    }
    close(through[1]);
    // It waits once it is in its open: /proc shows the system call it is in.
    const std::string inOpen = std::to_string(SYS_openat) + " ";
    const auto waitsInOpen = [&] {
        std::ifstream call("/proc/" + std::to_string(writer) + "/syscall");
        std::string text;
        std::getline(call, text);
        return text.starts_with(inOpen);
    };
    for (int wait = 0; wait < 500 && !waitsInOpen(); ++wait) {
        usleep(10000);
    }
    ASSERT_TRUE(waitsInOpen());

    EXPECT_FALSE(ProbeInstalled(TargetAt(path)));
    EXPECT_EQ(WriteTable(TargetAt(path), NewData), WriteResult::CouldNotOpen);
    pollfd letThrough{through[0], POLLIN, 0};
    EXPECT_EQ(poll(&letThrough, 1, 200), 0) << "the writer's open was let through";
    EXPECT_TRUE(waitsInOpen());

    // A reader of its own lets it through, and its byte arrives.
    const int reader = open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    char byte = 0;
    EXPECT_EQ(read(reader, &byte, 1), 1);
    close(reader);
    close(through[0]);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
