// Where Linux keeps a switch out: the file's mode, a read-only mount, its
// flags, another process holding it, a file system the lease is blind on,
// and a user who is not its owner. The mounts are made in a mount namespace
// of this process's own, so that nothing is ever mounted in the machine's;
// a user is played by this process's effective user, nobody.
#include "cannot_write.h"

#include "file_holder.h"
#include "temp_folder.h"
#include "terrain_maker.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Runs a shell-free command and waits for it; true when it ended with 0.
bool Run(const std::vector<std::string>& words) {
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::vector<char*> arguments;
        arguments.reserve(words.size() + 1);
        for (const std::string& word : words) {
            arguments.push_back(const_cast<char*>(word.c_str()));
        }
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

CannotWriteMade Cannot(std::string why) { return {nullptr, std::move(why)}; }

// Runs the rest of its life with what it owns.
template <typename Undo> std::shared_ptr<void> Until(Undo undo) {
    return std::shared_ptr<void>(nullptr, [undo](void*) mutable { undo(); });
}

// This process in a mount namespace of its own: the mounts of the rows are
// seen by it and by what it starts, never by the machine. A namespace is a
// thread's own, and a thread started before it would see the machine's
// mounts, so it is made as the test program starts, before any thread (the
// dialog's looks have one of their own): where the program runs as root.
std::string MakeOwnMountNamespace() {
    if (geteuid() != 0) {
        return "needs root";
    }
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return "no mount namespace of its own: " + std::string(strerror(errno));
    }
    return std::string();
}
const std::string kOwnMountNamespaceProblem = MakeOwnMountNamespace();

std::string InOwnMountNamespace() { return kOwnMountNamespaceProblem; }

// Root's rows need root; the mounts also a mount namespace.
std::string WhyNotRoot(bool mounts) {
    if (geteuid() != 0) {
        return "needs root";
    }
    return mounts ? InOwnMountNamespace() : std::string();
}

// This process acting as nobody until the hold goes, where nobody can read
// the file; the file is nobody's where owned is true.
CannotWriteMade AsNobody(const fs::path& terrain, bool owned) {
    if (owned && chown(terrain.c_str(), kNobody, kNobody) != 0) {
        return Cannot("the file cannot be given to nobody");
    }
    if (setegid(kNobody) != 0 || seteuid(kNobody) != 0) {
        return Cannot("cannot act as nobody");
    }
    auto back = Until([] {
        if (seteuid(0) != 0 || setegid(0) != 0) {
            ADD_FAILURE() << "cannot act as root again";
        }
    });
    // As the effective user, nobody: access() would ask for the real one, root.
    if (faccessat(AT_FDCWD, terrain.c_str(), R_OK, AT_EACCESS) != 0) {
        return Cannot("nobody cannot read the test's folder");
    }
    return {back, ""};
}

CannotWriteMade NoWriteBit(const fs::path& terrain, bool asRoot) {
    if (asRoot && geteuid() != 0) {
        return Cannot("needs root");
    }
    fs::permissions(terrain, fs::perms(0444));
    if (!asRoot && geteuid() == 0) {
        return AsNobody(terrain, true);
    }
    return {Until([terrain] { fs::permissions(terrain, fs::perms(0644)); }), ""};
}

CannotWriteMade WithFlag(const fs::path& terrain, int flag) {
    if (const std::string why = WhyNotRoot(false); !why.empty()) {
        return Cannot(why);
    }
    const auto setFlag = [terrain, flag](bool on) {
        const int descriptor = open(terrain.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool set = descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | flag : flags & ~flag;
        set = set && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        close(descriptor);
        return set;
    };
    if (!setFlag(true)) {
        return Cannot("this file system has no such flag: " + std::string(strerror(errno)));
    }
    return {Until([setFlag] { setFlag(false); }), ""};
}

CannotWriteMade HeldBy(const fs::path& terrain, Holder holder) {
    auto hold = std::make_shared<Hold>(holder, terrain);
    if (!hold->Held()) {
        return Cannot("the holder could not hold the file");
    }
    return {hold, ""};
}

// The terrains folder bound onto itself, read-only.
CannotWriteMade ReadOnlyMount(const fs::path& terrain) {
    if (const std::string why = WhyNotRoot(true); !why.empty()) {
        return Cannot(why);
    }
    const std::string folder = terrain.parent_path();
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return Cannot("no bind mount: " + std::string(strerror(errno)));
    }
    auto unmount = Until([folder] { umount2(folder.c_str(), MNT_DETACH); });
    if (mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        return Cannot("no read-only remount: " + std::string(strerror(errno)));
    }
    return {unmount, ""};
}

// The terrains folder an overlay, or a bindfs view, of a folder holding the
// file, which is moved there; the look must not copy it up.
CannotWriteMade Stacked(const fs::path& terrain, bool overlay) {
    if (const std::string why = WhyNotRoot(true); !why.empty()) {
        return Cannot(why);
    }
    auto below = std::make_shared<TempFolder>("vantrel-below");
    const fs::path lower = below->Path() / "lower";
    const fs::path upper = below->Path() / "upper";
    fs::create_directories(lower);
    fs::create_directories(upper);
    fs::create_directories(below->Path() / "work");
    fs::permissions(below->Path(), fs::perms(0755));
    fs::copy_file(terrain, lower / terrain.filename());
    fs::remove(terrain);
    const std::string folder = terrain.parent_path();
    bool mounted = false;
    if (overlay) {
        const std::string options = "lowerdir=" + lower.string() + ",upperdir=" + upper.string() +
                                    ",workdir=" + (below->Path() / "work").string();
        mounted = mount("overlay", folder.c_str(), "overlay", 0, options.c_str()) == 0;
    } else {
        mounted = Run({"bindfs", lower.string(), folder});
    }
    const auto putBack = [terrain, lower] {
        fs::copy_file(lower / terrain.filename(), terrain, fs::copy_options::overwrite_existing);
    };
    if (!mounted) {
        putBack();
        return Cannot(overlay ? "no overlay here" : "bindfs cannot mount here");
    }
    return {Until([below, folder, upper, putBack] {
                if (!fs::is_empty(upper)) {
                    ADD_FAILURE() << "the overlay copied the file up";
                }
                umount2(folder.c_str(), 0);
                putBack();
            }),
            ""};
}

} // namespace

// None of these ways keeps a reader out.
Bytes ReadWhileKeptOut(const fs::path& terrain) { return ReadFileBytes(terrain); }

std::vector<CannotWrite> CannotWriteCases() {
    return {
        CannotWriteRow("no write bit, as its owner", SwitchBlock::ReadOnly, true,
                       [](const fs::path& terrain) { return NoWriteBit(terrain, false); }),
        CannotWriteRow("no write bit, as root", SwitchBlock::ReadOnly, false,
                       [](const fs::path& terrain) { return NoWriteBit(terrain, true); }),
        CannotWriteRow("a read-only bind mount", SwitchBlock::ReadOnly, true, ReadOnlyMount),
        CannotWriteRow("immutable", SwitchBlock::ReadOnly, false,
                       [](const fs::path& terrain) { return WithFlag(terrain, FS_IMMUTABLE_FL); }),
        CannotWriteRow("append-only", SwitchBlock::ReadOnly, false,
                       [](const fs::path& terrain) { return WithFlag(terrain, FS_APPEND_FL); }),
        CannotWriteRow("a reader", SwitchBlock::InUse, false,
                       [](const fs::path& terrain) { return HeldBy(terrain, Holder::Reader); }),
        CannotWriteRow(
            "a writable shared map, its descriptor closed", SwitchBlock::InUse, false,
            [](const fs::path& terrain) { return HeldBy(terrain, Holder::WritableMapOnly); }),
        CannotWriteRow("an overlay", SwitchBlock::UnsupportedDrive, true,
                       [](const fs::path& terrain) { return Stacked(terrain, true); }),
        CannotWriteRow("bindfs", SwitchBlock::UnsupportedDrive, true,
                       [](const fs::path& terrain) { return Stacked(terrain, false); }),
        CannotWriteRow("not the owner, with write permission", SwitchBlock::NeedsOwner, true,
                       [](const fs::path& terrain) -> CannotWriteMade {
                           if (geteuid() != 0) {
                               return Cannot("needs root, to act as another user");
                           }
                           fs::permissions(terrain, fs::perms(0666));
                           return AsNobody(terrain, false);
                       }),
    };
}
