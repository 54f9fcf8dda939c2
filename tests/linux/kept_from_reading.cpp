// Another process that takes a write lease on the file and keeps it, its
// notice of each reader ignored, until it is let go: the kernel holds every
// other open of the file meanwhile, up to its lease-break time.
#include "kept_from_reading.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

struct KeptFromReading::System {
    pid_t Holder = -1;
    int Release = -1; // the holder lets go when this closes
};

KeptFromReading::KeptFromReading(const std::filesystem::path& file)
    : system_(std::make_unique<System>()) {
    int ready[2], release[2];
    if (pipe(ready) != 0) {
        problem_ = "no pipe";
        return;
    }
    if (pipe(release) != 0) {
        close(ready[0]);
        close(ready[1]);
        problem_ = "no pipe";
        return;
    }
    system_->Holder = fork();
    if (system_->Holder == 0) {
        close(ready[0]);
        close(release[1]);
        signal(SIGIO, SIG_IGN);
        const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const char leased = descriptor >= 0 && fcntl(descriptor, F_SETLEASE, F_WRLCK) == 0 ? 1 : 0;
        char byte = 0;
        if (write(ready[1], &leased, 1) == 1 && leased == 1) {
            // Until the test closes its end.
            while (read(release[0], &byte, 1) > 0) {
            }
        }
        _exit(leased == 1 ? 0 : 1);
    }
    close(ready[1]);
    close(release[0]);
    system_->Release = release[1];
    char leased = 0;
    if (system_->Holder < 0 || read(ready[0], &leased, 1) != 1 || leased != 1) {
        problem_ = "the kernel gave no write lease on " + file.string();
    }
    close(ready[0]);
}

KeptFromReading::~KeptFromReading() {
    if (system_->Release >= 0) {
        close(system_->Release);
    }
    if (system_->Holder > 0) {
        int status = 0;
        waitpid(system_->Holder, &status, 0);
    }
}
