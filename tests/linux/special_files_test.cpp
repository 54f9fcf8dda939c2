// A FIFO at the terrain file's path that has a writer: the data waiting in
// it is no terrain data, and the program must neither take it nor block on
// it. (What else is no regular file is in the file access suite.)
#include "target_file.h"

#include "temp_folder.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    EXPECT_FALSE(ProbeInstalled(Utf8(path)));
    EXPECT_EQ(WriteTable(Utf8(path), NewData), WriteResult::CouldNotOpen);
    // Nothing was taken from the pipe.
    unsigned char left[sizeof eights];
    EXPECT_EQ(read(writer, left, sizeof left), static_cast<ssize_t>(sizeof left));
    close(writer);
}
