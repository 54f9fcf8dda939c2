// Where a click may switch the terrain file, by the file system it lies on:
// only where the kernel's lease sees every process that holds the file. On
// an overlay, or on FUSE served from a folder, a process can hold the file
// below, where the lease does not see it; there a click writes nothing, even
// when nobody holds the file, and opens nothing for writing (an overlay
// would copy the file up); so it does on a file system the program does not
// know (ramfs stands for one). On a local file system, tmpfs and
// block-backed FUSE, a click switches, and a holder keeps it out as
// anywhere.
//
// Each row mounts for real, as root, in a mount and PID namespace of its
// own: whatever the row leaves mounted, and every FUSE server it starts, ends
// with the row's first process, in this machine's namespaces nothing is ever
// mounted, and rows run in parallel with any other test. A row whose file
// system cannot be mounted here is passed over, and the test then reports
// itself skipped, saying why, after the rows that could run.
#include "target_file.h"

#include "file_holder.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Mount {
    Overlay,     // an overlay of a lower folder
    Bindfs,      // FUSE served from a backing folder, type "fuse"
    NtfsOnImage, // ntfs-3g straight on an image file, type "fuse"
    NtfsOnLoop,  // ntfs-3g on a loop device over an image file, type "fuseblk"
    Ext4OnLoop,  // ext4 on a loop device
    Tmpfs,
    Ramfs, // local, but on no list: as a file system unknown to the program
};

struct Case {
    const char* what;
    Mount mount;
    Holder holder;
    bool holdsBelow; // holds the file below the mount rather than through it
    WriteResult result;
};

// An exit code no row's result can be: the row's file system could not be
// mounted, and the file "why" in the row's folder says why.
constexpr int kCannotMount = 200;

// The paths of one row, all in the row's own folder.
struct RowFolder {
    explicit RowFolder(const fs::path& root)
        : Root(root), Mounted(root / "mounted"), Below(root / "below"), Upper(root / "upper") {}
    fs::path Root;
    fs::path Mounted; // the mount point
    fs::path Below;   // the overlay's lower folder, bindfs' backing folder
    fs::path Upper;   // the overlay's upper folder
    [[nodiscard]] fs::path Why() const { return Root / "why"; }
    [[nodiscard]] fs::path Before() const { return Root / "before"; }
    [[nodiscard]] fs::path After() const { return Root / "after"; }
    [[nodiscard]] fs::path Image() const { return Root / "image"; }
};

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string ReadText(const fs::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs a program and waits for it; on a failure, its words and output are in
// why.
bool Run(const std::vector<std::string>& words, const fs::path& why) {
    const pid_t child = fork();
    if (child == 0) {
        const int output = open(why.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (output < 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0) {
            _exit(127);
        }
        std::vector<char*> arguments;
        arguments.reserve(words.size() + 1);
        for (const std::string& word : words) {
            arguments.push_back(const_cast<char*>(word.c_str()));
        }
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        std::cerr << words[0] << ": cannot be started\n";
        _exit(127);
    }
    int status = 0;
    const bool ran = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                     WEXITSTATUS(status) == 0;
    if (!ran) {
        std::string line;
        for (const std::string& word : words) {
            line += word + " ";
        }
        WriteText(why, line + "failed: " + ReadText(why));
    }
    return ran;
}

bool MakeImage(const RowFolder& row) {
    std::error_code error;
    std::ofstream(row.Image()).close();
    fs::resize_file(row.Image(), 16 << 20, error);
    return !error;
}

// Mounts the row's file system at row.Mounted, with the terrain file made
// in it (or below it); false, with the reason in row.Why(), where it cannot.
bool MountWithFile(Mount mount, const RowFolder& row, const fs::path& file) {
    fs::create_directories(row.Mounted);
    const std::string mounted = row.Mounted.string();
    const std::string image = row.Image().string();
    bool ready = false;
    bool fileBelow = false;
    switch (mount) {
    case Mount::Overlay: {
        fs::create_directories(row.Below);
        fs::create_directories(row.Upper);
        fs::create_directories(row.Root / "work");
        MakeTerrainFile(row.Below / file.filename(), DefaultData, kTerrainFileSize, 23);
        fileBelow = true;
        const std::string options = "lowerdir=" + row.Below.string() +
                                    ",upperdir=" + row.Upper.string() +
                                    ",workdir=" + (row.Root / "work").string();
        ready = ::mount("overlay", mounted.c_str(), "overlay", 0, options.c_str()) == 0;
        if (!ready) {
            WriteText(row.Why(), "overlay: " + std::string(strerror(errno)));
        }
        break;
    }
    case Mount::Bindfs:
        fs::create_directories(row.Below);
        MakeTerrainFile(row.Below / file.filename(), DefaultData, kTerrainFileSize, 23);
        fileBelow = true;
        ready = Run({"bindfs", row.Below.string(), mounted}, row.Why());
        break;
    case Mount::NtfsOnImage:
        ready = MakeImage(row) && Run({"mkntfs", "-F", "-Q", "-q", image}, row.Why()) &&
                Run({"ntfs-3g", image, mounted}, row.Why());
        break;
    case Mount::NtfsOnLoop:
        ready = MakeImage(row) && Run({"mkntfs", "-F", "-Q", "-q", image}, row.Why()) &&
                Run({"mount", "-n", "-t", "ntfs-3g", "-o", "loop", image, mounted}, row.Why());
        break;
    case Mount::Ext4OnLoop:
        ready = MakeImage(row) && Run({"mkfs.ext4", "-q", "-F", image}, row.Why()) &&
                Run({"mount", "-n", "-t", "ext4", "-o", "loop", image, mounted}, row.Why());
        break;
    case Mount::Tmpfs:
    case Mount::Ramfs: {
        const char* type = mount == Mount::Tmpfs ? "tmpfs" : "ramfs";
        ready = ::mount(type, mounted.c_str(), type, 0, nullptr) == 0;
        if (!ready) {
            WriteText(row.Why(), type + (": " + std::string(strerror(errno))));
        }
        break;
    }
    }
    if (ready && !fileBelow) {
        MakeTerrainFile(file, DefaultData, kTerrainFileSize, 23);
    }
    return ready;
}

// The row, in the first process of a PID namespace that also has a mount
// namespace of its own: its result, its file's bytes before and after in
// the row's folder, or kCannotMount.
int RunRow(const Case& c, const RowFolder& row) {
    if (unshare(CLONE_NEWNS | CLONE_NEWPID) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        WriteText(row.Why(), "no mount namespace of its own: " + std::string(strerror(errno)));
        return kCannotMount;
    }
    return InChild([&] {
        const fs::path file = row.Mounted / "qtv7eur.lcf";
        if (!MountWithFile(c.mount, row, file)) {
            return kCannotMount;
        }
        const fs::path below = row.Below / file.filename();
        WriteFileBytes(row.Before(), ReadFileBytes(file));
        const Hold hold(c.holder, c.holdsBelow ? below : file);
        if (!hold.Held()) {
            WriteText(row.Why(), "the holder could not hold the file");
            return kCannotMount;
        }
        const WriteResult result = WriteTable(TargetAt(file), NewData);
        WriteFileBytes(row.After(), ReadFileBytes(file));
        return static_cast<int>(result);
    });
}

void RunRows(const std::vector<Case>& cases) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting needs root";
    }
    std::string passedOver;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        fs::permissions(folder.Path(), fs::perms(0755));
        const RowFolder row(folder.Path());
        const int outcome = InChild([&] { return RunRow(c, row); });
        if (outcome == kCannotMount) {
            passedOver += std::string(passedOver.empty() ? "" : "; ") + c.what + " (" +
                          ReadText(row.Why()) + ")";
            continue;
        }
        EXPECT_EQ(outcome, static_cast<int>(c.result));
        Bytes expected = ReadFileBytes(row.Before());
        ASSERT_EQ(expected.size(), kTerrainFileSize);
        if (c.result == WriteResult::Written) {
            ApplyTable(expected, NewData);
        }
        EXPECT_TRUE(ReadFileBytes(row.After()) == expected)
            << (c.result == WriteResult::Written ? "not switched whole" : "written");
        if (c.mount == Mount::Overlay) {
            EXPECT_TRUE(fs::is_empty(row.Upper)) << "the overlay copied the file up";
        }
    }
    if (!passedOver.empty()) {
        GTEST_SKIP() << "Rows passed over: " << passedOver;
    }
}

} // namespace

TEST(FileSystems, AClickWritesNothingWhereTheLeaseCannotSeeEveryHolder) {
    const WriteResult refused = WriteResult::CouldNotOpen;
    RunRows({
        {"overlay, nobody", Mount::Overlay, Holder::Nobody, false, refused},
        {"overlay, a map only through the overlay", Mount::Overlay, Holder::MapOnly, false,
         refused},
        {"bindfs, nobody", Mount::Bindfs, Holder::Nobody, false, refused},
        {"bindfs, a reader of the backing file", Mount::Bindfs, Holder::Reader, true, refused},
        {"ntfs-3g on an image file (fuse), nobody", Mount::NtfsOnImage, Holder::Nobody, false,
         refused},
        {"ramfs, on no list, nobody", Mount::Ramfs, Holder::Nobody, false, refused},
    });
}

TEST(FileSystems, AClickSwitchesWhereTheLeaseSeesEveryHolder) {
    const WriteResult written = WriteResult::Written;
    const WriteResult refused = WriteResult::CouldNotOpen;
    RunRows({
        {"ntfs-3g on a loop device (fuseblk), nobody", Mount::NtfsOnLoop, Holder::Nobody, false,
         written},
        {"ntfs-3g on a loop device (fuseblk), a reader", Mount::NtfsOnLoop, Holder::Reader, false,
         refused},
        {"ext4 on a loop device, nobody", Mount::Ext4OnLoop, Holder::Nobody, false, written},
        {"ext4 on a loop device, a map only", Mount::Ext4OnLoop, Holder::MapOnly, false, refused},
        {"tmpfs, nobody", Mount::Tmpfs, Holder::Nobody, false, written},
        {"tmpfs, a map only", Mount::Tmpfs, Holder::MapOnly, false, refused},
    });
}

// A file system mounted read-only, as squashfs and ISO 9660 always are, is
// one that no switch may write: its file is read-only, whether or not the
// lease would see every holder there (ramfs stands for one it would not).
TEST(FileSystems, AReadOnlyMountIsTheFileReadOnlyWhateverItsFileSystem) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting needs root";
    }
    for (const Mount mount : {Mount::Ramfs, Mount::Tmpfs}) {
        SCOPED_TRACE(mount == Mount::Ramfs ? "ramfs" : "tmpfs");
        TempFolder folder;
        const RowFolder row(folder.Path());
        // The look's block, the switch's block and its result, apart by tens.
        const int outcome = InChild([&] {
            if (unshare(CLONE_NEWNS | CLONE_NEWPID) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                return kCannotMount;
            }
            return InChild([&] {
                const fs::path file = row.Mounted / "qtv7eur.lcf";
                if (!MountWithFile(mount, row, file) ||
                    ::mount(nullptr, row.Mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                            nullptr) != 0) {
                    return kCannotMount;
                }
                const TargetLook look = LookAtTarget(TargetAt(file));
                const SwitchOutcome outcome = SwitchTarget(TargetAt(file), NewData);
                return static_cast<int>(look.Block) * 100 + static_cast<int>(outcome.Block) * 10 +
                       static_cast<int>(outcome.Result);
            });
        });
        if (outcome == kCannotMount) {
            GTEST_SKIP() << "cannot mount here";
        }
        const int readOnly = static_cast<int>(SwitchBlock::ReadOnly);
        EXPECT_EQ(outcome / 100, readOnly) << "the look";
        EXPECT_EQ(outcome / 10 % 10, readOnly) << "the switch";
        EXPECT_EQ(outcome % 10, static_cast<int>(WriteResult::CouldNotOpen));
    }
}
