// Run as root, the program keeps to its own folder: a link that leads out of
// it, at the terrain file or at its folder, is not followed, since a user who
// may write the install folder could otherwise aim an administrator's click
// at any file; a link within the folder is, where the kernel can keep to the
// folder itself (openat2), and no link at all where it cannot. Run as another
// user, links are followed: that user reaches only what the user may write
// anyway. A file that nobody may write is never written, not even by root.
// A link out of the folder that is not followed reads as no terrain file at
// all, with a status of its own that says why. A link within the folder is reached
// even while other processes rename files, which the kernel's walk within
// the folder may meet.
//
// Run as root, each row is tried as root, as root on a kernel without
// openat2 (which a seccomp filter stands in for), and as nobody; run as
// another user, as that user only.
#include "target_file.h"

#include "temp_folder.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

enum class RunAs { Root, RootWithoutOpenat2, User };

// What a look, a probe and a restore of the default data did to the file a
// row aims at.
struct Outcome {
    bool probed;        // the new data it holds was seen
    bool written;       // it now holds the default data
    TargetState looked; // what the look before them told
};

// The kernel answers openat2 as one older than Linux 5.6 would.
bool WithoutOpenat2() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{sizeof filter / sizeof filter[0], filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Looks, probes and restores the default data in a child run as asked, and
// gives whether the probe saw the new data and the restore wrote, as a bit
// each, and above them what the look told.
int ProbeAndRestore(RunAs runAs, const TargetLocation& terrain) {
    const pid_t child = fork();
    if (child == 0) {
        const bool ready = runAs == RunAs::RootWithoutOpenat2 ? WithoutOpenat2()
                           : runAs == RunAs::User && geteuid() == 0
                               ? setgid(kNobody) == 0 && setuid(kNobody) == 0
                               : true;
        if (!ready) {
            _exit(100);
        }
        const int looked = static_cast<int>(LookAtTarget(terrain).State);
        const bool probed = ProbeInstalled(terrain);
        const WriteResult result = WriteTable(terrain, DefaultData);
        if (result != WriteResult::Written && result != WriteResult::CouldNotOpen) {
            _exit(101);
        }
        _exit(looked * 4 + (probed ? 2 : 0) + (result == WriteResult::Written ? 1 : 0));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Hands the whole tree to nobody, links included, so that nobody owns what
// it writes, as a user owns the installation the user set up.
void GiveToNobody(const fs::path& folder) {
    ASSERT_EQ(lchown(folder.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
    }
}

} // namespace

TEST(OwnFolder, RootKeepsWithinTheProgramsFolderAndNobodyWritesAReadOnlyFile) {
    // Below a fresh folder: host/ is the program's folder, outside/ another.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make; // lays out the tree
        const char* aimedAt;                       // the file the row's terrain path leads to
        Outcome asRoot;
        Outcome asRootWithoutOpenat2;
        Outcome asUser;
    };
    const auto link = [](const fs::path& target, const fs::path& at) {
        fs::create_directories(at.parent_path());
        fs::create_symlink(target, at);
    };
    // A link out of the folder that is not followed leads to no file at
    // all, and the look tells why.
    const Outcome reached{true, true, TargetState::New};
    const Outcome refused{false, false, TargetState::LinkedOut};
    // Without openat2 no link is followed, not even one within the folder.
    const Outcome notFollowed{false, false, TargetState::NoFile};
    const Outcome onlyProbed{true, false, TargetState::New};
    const Case cases[] = {
        {"a plain file", [](const fs::path&) {}, "host/terrains/qtv7eur.lcf", reached, reached,
         reached},
        {"the file a link out of the folder",
         [&](const fs::path& root) {
             link("../../outside/qtv7eur.lcf", root / "host/terrains/qtv7eur.lcf");
         },
         "outside/qtv7eur.lcf", refused, refused, reached},
        {"the file an absolute link out of the folder",
         [&](const fs::path& root) {
             link(root / "outside/qtv7eur.lcf", root / "host/terrains/qtv7eur.lcf");
         },
         "outside/qtv7eur.lcf", refused, refused, reached},
        {"terrains a link out of the folder",
         [&](const fs::path& root) { link("../outside", root / "host/terrains"); },
         "outside/qtv7eur.lcf", refused, refused, reached},
        {"the file a link within the folder",
         [&](const fs::path& root) {
             link("../data/qtv7eur.lcf", root / "host/terrains/qtv7eur.lcf");
         },
         "host/data/qtv7eur.lcf", reached, notFollowed, reached},
        {"terrains a link within the folder",
         [&](const fs::path& root) { link("data", root / "host/terrains"); },
         "host/data/qtv7eur.lcf", reached, notFollowed, reached},
        {"a file nobody may write",
         [](const fs::path& root) {
             fs::permissions(root / "host/terrains/qtv7eur.lcf", fs::perms(0444));
         },
         "host/terrains/qtv7eur.lcf", onlyProbed, onlyProbed, onlyProbed},
    };
    const bool root = geteuid() == 0;
    for (const Case& c : cases) {
        for (const RunAs runAs : {RunAs::Root, RunAs::RootWithoutOpenat2, RunAs::User}) {
            if (!root && runAs != RunAs::User) {
                continue;
            }
            SCOPED_TRACE(std::string(c.what) + (runAs == RunAs::Root ? ", as root"
                                                : runAs == RunAs::User
                                                    ? ", as a user"
                                                    : ", as root without openat2"));
            TempFolder folder;
            fs::permissions(folder.Path(), fs::perms(0755));
            const fs::path aimedAt = folder.Path() / c.aimedAt;
            const Bytes original = MakeTerrainFile(aimedAt, NewData, kTerrainFileSize, 29);
            c.make(folder.Path());
            if (root && runAs == RunAs::User) {
                GiveToNobody(folder.Path());
            }

            const Outcome expected = runAs == RunAs::Root   ? c.asRoot
                                     : runAs == RunAs::User ? c.asUser
                                                            : c.asRootWithoutOpenat2;
            const int bits =
                ProbeAndRestore(runAs, TargetAt(folder.Path() / "host/terrains/qtv7eur.lcf"));
            ASSERT_TRUE(bits >= 0 && bits < 100) << "the child ended with " << bits;
            const Outcome seen{(bits & 2) != 0, (bits & 1) != 0,
                               static_cast<TargetState>(bits / 4)};
            EXPECT_EQ(seen.probed, expected.probed);
            EXPECT_EQ(seen.written, expected.written);
            EXPECT_EQ(seen.looked, expected.looked);
            Bytes after = original;
            if (expected.written) {
                ApplyTable(after, DefaultData);
            }
            EXPECT_EQ(ReadFileBytes(aimedAt), after);
        }
    }
}

// Run as root, the walk to a link within the folder, over its "..", is kept
// beneath the folder by the kernel, which asks to be asked again where a
// rename elsewhere in the system raced with it: a look then still finds the
// file, and a switch still writes it.
TEST(OwnFolder, RootReachesALinkWithinTheFolderWhileOthersRename) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the walk kept beneath the folder is root's";
    }
    TempFolder folder;
    const fs::path data = folder.Path() / "host/data/qtv7eur.lcf";
    MakeTerrainFile(data, NewData, kTerrainFileSize, 31);
    fs::create_directories(folder.Path() / "host/terrains");
    fs::create_symlink("../data/qtv7eur.lcf", folder.Path() / "host/terrains/qtv7eur.lcf");
    const TargetLocation terrain = TargetAt(folder.Path() / "host/terrains/qtv7eur.lcf");

    // Renames, as any process of the system may make them at any time.
    const fs::path renamed = folder.Path() / "renamed";
    fs::create_directories(renamed);
    std::ofstream{renamed / "a"}.close();
    std::atomic<bool> done{false};
    std::thread renamer([&] {
        for (bool there = true; !done; there = !there) {
            std::error_code ignored;
            fs::rename(renamed / (there ? "a" : "b"), renamed / (there ? "b" : "a"), ignored);
        }
    });
    int notFound = 0;
    for (int look = 0; look < 2000; ++look) {
        notFound += LookAtTarget(terrain).State != TargetState::New ? 1 : 0;
    }
    int notWritten = 0;
    for (int write = 0; write < 20; ++write) {
        const PatchTable& table = write % 2 == 0 ? DefaultData : NewData;
        notWritten += WriteTable(terrain, table) != WriteResult::Written ? 1 : 0;
    }
    done = true;
    renamer.join();
    EXPECT_EQ(notFound, 0) << "of 2000 looks";
    EXPECT_EQ(notWritten, 0) << "of 20 switches";
}
