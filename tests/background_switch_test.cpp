// The switch on a thread of its own, with stand-in switches that wait at a
// gate until the test opens it: the caller hears when one has waited longer
// than the limit and when it has ended, gets what it did or what it threw,
// and starts no second one beside it.
#include "background_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the stand-in switch and the reports tell the test, in order.
class Journal {
public:
    void Note(const std::string& what) {
        const std::lock_guard lock(mutex_);
        notes_.push_back(what);
        changed_.notify_all();
    }

    // The notes, once one reads what, or ten seconds have gone.
    std::vector<std::string> Until(const std::string& what) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10),
                          [&] { return std::ranges::find(notes_, what) != notes_.end(); });
        return notes_;
    }

    std::vector<std::string> Notes() {
        const std::lock_guard lock(mutex_);
        return notes_;
    }

    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

    void WaitForGate() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }

    SwitchReports Reports() {
        return {[this] { Note("stalled"); }, [this] { Note("ended"); }};
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> notes_;
    bool open_ = false;
};

// The limit for a switch the test means to wait: short enough to wait out.
constexpr std::chrono::milliseconds kPatience{200};
// For one the test means to end in time: ending ends the wait at once.
constexpr std::chrono::milliseconds kEndsWithin{60000};

} // namespace

TEST(BackgroundSwitchTest, ASwitchThatEndsInTimeIsToldAsEndedAndGivesWhatItDid) {
    Journal journal;
    BackgroundSwitch switcher(kEndsWithin);
    std::thread::id switchedOn;
    switcher.Start(
        [&] {
            switchedOn = std::this_thread::get_id();
            return SwitchOutcome{WriteResult::WriteFailed, SwitchBlock::None};
        },
        journal.Reports());
    EXPECT_TRUE(switcher.Running());
    EXPECT_EQ(journal.Until("ended"), std::vector<std::string>{"ended"});
    EXPECT_TRUE(switcher.Running()) << "until Finish";
    EXPECT_EQ(switcher.Finish().Result, WriteResult::WriteFailed);
    EXPECT_FALSE(switcher.Running());
    EXPECT_NE(switchedOn, std::this_thread::get_id());
}

TEST(BackgroundSwitchTest, ASwitchThatWaitsIsToldAsStalledThenEndedAndNoSecondStarts) {
    Journal journal;
    BackgroundSwitch switcher(kPatience);
    switcher.Start(
        [&] {
            journal.Note("switching");
            journal.WaitForGate();
            return SwitchOutcome{WriteResult::Written, SwitchBlock::None};
        },
        journal.Reports());
    EXPECT_EQ(journal.Until("stalled"), (std::vector<std::string>{"switching", "stalled"}));
    EXPECT_THROW(switcher.Start([] { return SwitchOutcome{}; }, {}), std::logic_error);
    journal.Open();
    EXPECT_EQ(journal.Until("ended"), (std::vector<std::string>{"switching", "stalled", "ended"}));
    EXPECT_EQ(switcher.Finish().Result, WriteResult::Written);

    // Once finished, the next switch starts.
    switcher.Start([] { return SwitchOutcome{WriteResult::TooShort, SwitchBlock::None}; }, {});
    EXPECT_EQ(switcher.Finish().Result, WriteResult::TooShort);
}

TEST(BackgroundSwitchTest, WhatASwitchThrowsReachesFinish) {
    Journal journal;
    BackgroundSwitch switcher(kEndsWithin);
    switcher.Start([]() -> SwitchOutcome { throw std::runtime_error("no memory"); },
                   journal.Reports());
    journal.Until("ended");
    EXPECT_THROW(switcher.Finish(), std::runtime_error);
    EXPECT_FALSE(switcher.Running());
}

// The end of the object waits for the switch, which the gate holds until
// that end has begun: afterwards, the switch has returned.
TEST(BackgroundSwitchTest, ItsEndWaitsForTheSwitchToReturn) {
    Journal journal;
    std::atomic<bool> ending = false;
    std::thread answer;
    {
        BackgroundSwitch switcher(kPatience);
        switcher.Start(
            [&] {
                journal.WaitForGate();
                // As a sync that is let go does, after a while.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                journal.Note("returned");
                return SwitchOutcome{};
            },
            {});
        answer = std::thread([&] {
            while (!ending) {
                std::this_thread::yield();
            }
            journal.Open();
        });
        ending = true;
    }
    const std::vector<std::string> notes = journal.Notes();
    answer.join();
    EXPECT_EQ(notes, std::vector<std::string>{"returned"});
}
