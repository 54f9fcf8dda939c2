// The look that the dialog waits for a limited time, with stand-in looks
// that wait at a gate until the test opens it: one that answers is waited
// for, one that is stuck is not, and none starts beside a stuck one.
#include "timed_look.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// The limit for a look the test means to be stuck: short enough for the
// tests to wait it out.
constexpr std::chrono::milliseconds kLimit{1000};

// The limit for a look the test means to answer. A look that answers ends
// the wait at once, so a long limit costs nothing; a short one would fail on
// a machine busy enough that starting a thread takes as long.
constexpr std::chrono::milliseconds kAnswersWithin{60000};

// Stand-in looks that count themselves and wait until the gate is open. A
// look still waiting when the test ends is let go by the gate's end; it
// shares the gate's state, so it may finish after the test.
class Gate {
public:
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate() { Open(); }

    std::function<TargetLook()> Look(TargetState answer) const {
        return [shared = shared_, answer] {
            std::unique_lock lock(shared->mutex);
            ++shared->started;
            shared->lookers.push_back(std::this_thread::get_id());
            shared->changed.notify_all();
            shared->changed.wait(lock, [&] { return shared->open; });
            return TargetLook{answer};
        };
    }

    void Open() {
        const std::lock_guard lock(shared_->mutex);
        shared_->open = true;
        shared_->changed.notify_all();
    }

    // The looks started so far, once at least `least` have, or ten seconds
    // have gone.
    int Started(int least) const {
        std::unique_lock lock(shared_->mutex);
        shared_->changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return shared_->started >= least; });
        return shared_->started;
    }

    std::vector<std::thread::id> Lookers() const {
        const std::lock_guard lock(shared_->mutex);
        return shared_->lookers;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int started = 0;
        std::vector<std::thread::id> lookers;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

} // namespace

TEST(TimedLookTest, ALookThatAnswersInTimeIsWhatTheCallerGetsEachTimeAfresh) {
    Gate gate;
    gate.Open();
    TimedLook looks(kAnswersWithin);
    EXPECT_EQ(looks.Take(gate.Look(TargetState::New)).State, TargetState::New);
    EXPECT_EQ(looks.Take(gate.Look(TargetState::Default)).State, TargetState::Default);
    EXPECT_EQ(gate.Started(2), 2);
    // Neither ran on the caller's thread, where stuck storage would hold it.
    for (const std::thread::id looker : gate.Lookers()) {
        EXPECT_NE(looker, std::this_thread::get_id());
    }
}

// One thread takes every look, rather than one starting and ending for each:
// what a look leaves in its thread's own storage the next one finds.
TEST(TimedLookTest, TheLooksShareOneThread) {
    TimedLook looks(kAnswersWithin);
    const auto countedOnItsThread = [] {
        thread_local int looksOnThisThread = 0;
        ++looksOnThisThread;
        return TargetLook{looksOnThisThread == 3 ? TargetState::New : TargetState::Default};
    };
    EXPECT_EQ(looks.Take(countedOnItsThread).State, TargetState::Default);
    EXPECT_EQ(looks.Take(countedOnItsThread).State, TargetState::Default);
    EXPECT_EQ(looks.Take(countedOnItsThread).State, TargetState::New) << "a thread of its own";
}

TEST(TimedLookTest, AStuckLookIsNotAnsweringAndNoOtherStartsUntilItEnds) {
    Gate gate;
    TimedLook looks(kLimit);
    EXPECT_EQ(looks.Take(gate.Look(TargetState::Default)).State, TargetState::NotAnswering);
    EXPECT_EQ(gate.Started(1), 1);

    // Asked again while it is stuck, it answers at once, and starts none. A
    // wait for the stuck look would take the whole limit.
    for (int again = 0; again < 3; ++again) {
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(looks.Take(gate.Look(TargetState::New)).State, TargetState::NotAnswering);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, kLimit)
            << "it waited for the stuck look again";
    }
    EXPECT_EQ(gate.Lookers().size(), 1U) << "a look started while another was stuck";

    // The storage answers again: the stuck look ends, and the next ask looks
    // afresh; what the stuck one found, long ago, is not shown.
    gate.Open();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    TargetLook after{TargetState::NotAnswering};
    while (after.State == TargetState::NotAnswering &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        after = looks.Take(gate.Look(TargetState::New));
    }
    EXPECT_EQ(after.State, TargetState::New);
}

TEST(TimedLookTest, WhatALookThrowsReachesTheCallerAndTheNextLookRuns) {
    TimedLook looks(kAnswersWithin);
    EXPECT_THROW(looks.Take([]() -> TargetLook { throw std::runtime_error("no memory"); }),
                 std::runtime_error);
    Gate gate;
    gate.Open();
    EXPECT_EQ(looks.Take(gate.Look(TargetState::New)).State, TargetState::New);
}
