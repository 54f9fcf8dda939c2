// A look at the terrain file that the caller waits for a limited time. The
// look runs on a thread of its own, so that storage which stops answering (a
// FUSE server that is stopped, a network drive that drops) holds up that
// thread, in its open or read, and not the caller's. Looks run one at a
// time: while one is still stuck, Take starts none and answers NotAnswering
// at once; once the stuck one has ended, the next Take looks afresh, and
// what the stuck one found is dropped, as it may be long out of date.
//
// A stuck look holds nothing of the caller's and keeps nothing waiting: it
// owns what it uses, and this object's end lets its thread go, so neither
// that end nor the program's waits for it; the system ends it with the
// process, as far as the system can end a thread that waits in a call (Linux
// cannot while a FUSE server has taken the request and not answered it).
//
// Only a stuck look's thread is let go. A look that has answered is joined
// before the next one starts: under Wine, a thread started while a let-go
// thread ends may never run (seen in one start in a few dozen).
#pragma once

#include "target_file.h"

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

// About a second, a little longer than a look waits for another copy's turn
// at the file, or a read for a lease held elsewhere to be let go, so that a
// file kept for longer is told as kept from reading rather than as not
// answering.
inline constexpr std::chrono::milliseconds kLookTimeLimit{1500};

class TimedLook {
public:
    explicit TimedLook(std::chrono::milliseconds limit = kLookTimeLimit) : limit_(limit) {}
    TimedLook(const TimedLook&) = delete;
    TimedLook& operator=(const TimedLook&) = delete;
    ~TimedLook();

    // What look finds, where it ends within the limit; otherwise, or while
    // the look before is still stuck, NotAnswering. An exception of the look
    // reaches the caller. look must own what it uses, as it may outlive
    // both this object and the caller.
    TargetLook Take(std::function<TargetLook()> look);

    // The look at the terrain file at targetPath (LookAtTarget), as Take
    // gives it: the look that every caller takes, the dialog and the
    // command line alike.
    TargetLook LookAt(const std::string& targetPath);

private:
    std::chrono::milliseconds limit_;
    std::future<TargetLook> pending_; // the last look started
    std::thread looker_;              // its thread, until it is joined
};
