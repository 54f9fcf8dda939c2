// A switch of the terrain file on a thread of its own, so that storage which
// stops answering part way (a FUSE server that is stopped, a network drive
// that drops) holds up that thread, in its write or sync, and not the
// caller's. One switch at a time, from Start until Finish. The caller hears
// of it on another thread: once when it has not ended within a limit
// (Stalled), and when it has ended (Ended), after which Finish gives what it
// did.
//
// A switch is never left half way, nor its thread let go: this object's end
// waits for a running switch, however long its storage takes to answer.
#pragma once

#include "target_file.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

// About a second: long enough that a switch on a disk that answers, its two
// syncs included, has ended by then.
inline constexpr std::chrono::milliseconds kSwitchPatience{1000};

struct SwitchReports {
    std::function<void()> Stalled; // the switch has not ended within the limit
    std::function<void()> Ended;   // it has: Finish gives what it did
};

class BackgroundSwitch {
public:
    explicit BackgroundSwitch(std::chrono::milliseconds patience = kSwitchPatience)
        : patience_(patience) {}
    BackgroundSwitch(const BackgroundSwitch&) = delete;
    BackgroundSwitch& operator=(const BackgroundSwitch&) = delete;
    // Waits for a running switch to end.
    ~BackgroundSwitch();

    // From Start until Finish.
    bool Running() const { return runner_.joinable(); }
    // Runs the switch on a thread of its own, reporting on that thread or
    // another; std::logic_error while one runs. The reports may be called
    // while this object's end waits for the switch.
    void Start(std::function<SwitchOutcome()> work, SwitchReports reports);
    // Once Ended is reported: what the switch did, or its exception. Until
    // then it waits for the switch to end.
    SwitchOutcome Finish();

private:
    std::chrono::milliseconds patience_;
    std::shared_future<SwitchOutcome> outcome_;
    std::thread runner_; // waits for the switch's own thread, then reports
};
