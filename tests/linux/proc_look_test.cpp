// The look through /proc that decides where the kernel grants no lease: it
// finds the file however a process holds it, and reads only what /proc
// itself shows, so that no file system of another process's descriptor is
// asked anything (a stalled mount among them would hold the look up). Whether
// the whole look may conclude that nobody holds the file depends on seeing
// every process, which the holder table (holders_test) tries through the core.
#include "open_elsewhere.h"

#include "file_holder.h"
#include "temp_folder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

int g_statsMade = 0;

template <typename Function> Function* Real(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Every way of asking a file system for a file's status, counted.
extern "C" {

int stat(const char* path, struct stat* status) {
    ++g_statsMade;
    return Real<int(const char*, struct stat*)>("stat")(path, status);
}

int lstat(const char* path, struct stat* status) {
    ++g_statsMade;
    return Real<int(const char*, struct stat*)>("lstat")(path, status);
}

int fstatat(int folder, const char* path, struct stat* status, int flags) {
    ++g_statsMade;
    return Real<int(int, const char*, struct stat*, int)>("fstatat")(folder, path, status, flags);
}

int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* status) {
    ++g_statsMade;
    return Real<int(int, const char*, int, unsigned int, struct statx*)>("statx")(
        folder, path, flags, mask, status);
}

} // extern "C"

TEST(ProcLook, FindsTheFileHoweverAProcessHoldsIt) {
    struct Case {
        const char* what;
        Holder holder;
        bool found;
    };
    const Case cases[] = {
        {"nobody", Holder::Nobody, false},
        {"a reader", Holder::Reader, true},
        {"a writer", Holder::Writer, true},
        {"a map only", Holder::MapOnly, true},
        {"a thread with its own descriptor table", Holder::ThreadWithOwnTable, true},
        {"a thread after its first thread exited", Holder::ThreadAfterMainExits, true},
        {"another user's reader", Holder::OtherUsersReader, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.holder == Holder::OtherUsersReader && geteuid() != 0) {
            std::cout << "Passed over, as it needs root: " << c.what << "\n";
            continue;
        }
        TempFolder folder;
        fs::permissions(folder.Path(), fs::perms(0755));
        const fs::path file = folder.Path() / "qtv7eur.lcf";
        std::ofstream(file) << std::string(8192, 'x');
        int descriptor = -1;
        {
            const Hold hold(c.holder, file);
            ASSERT_TRUE(hold.Held());
            // This process is the program, and opens the file only now: the
            // holder, forked before, has no copy of its descriptor.
            descriptor = open(file.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(descriptor, 0);
            const pid_t process = hold.Process() > 0 ? hold.Process() : getpid();
            g_statsMade = 0;
            EXPECT_EQ(os::HeldBy(descriptor, process), std::optional<bool>(c.found));
            EXPECT_EQ(g_statsMade, 0);
        }
        // This process's own other descriptor of the file counts as well.
        const int another = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(os::HeldBy(descriptor, getpid()), std::optional<bool>(true));
        close(another);
        close(descriptor);
    }
}
