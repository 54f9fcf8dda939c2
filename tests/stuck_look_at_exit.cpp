// Takes a look that never answers, as on storage that has stopped, and
// returns from main while it is stuck, as the program does when the dialog
// is closed then: the test is that this program ends, with 0.
#include "timed_look.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

struct Never {
    std::mutex mutex;
    std::condition_variable changed;
};

} // namespace

int main() {
    TimedLook looks(std::chrono::milliseconds(100));
    // The stuck look's own, never freed, as it never ends.
    auto* never = new Never;
    const TargetLook look = looks.Take([never] {
        std::unique_lock lock(never->mutex);
        never->changed.wait(lock, [] { return false; });
        return TargetLook{TargetState::New};
    });
    const bool notAnswering = look.State == TargetState::NotAnswering;
    std::printf("%s\n", notAnswering ? "not answering" : "answered");
    return notAnswering ? 0 : 1;
}
