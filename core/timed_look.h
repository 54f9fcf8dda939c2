// A look at the terrain file that the caller waits for a limited time. The
// looks run on a thread of their own, so that storage which stops answering
// (a FUSE server that is stopped, a network drive that drops) holds up that
// thread, in its open or read, and not the caller's. Looks run one at a
// time: while one is still stuck, Take starts none and answers NotAnswering
// at once; once the stuck one has ended, the next Take looks afresh, and
// what the stuck one found is dropped, as it may be long out of date.
//
// One thread takes every look for as long as this object lives, rather than
// one thread for each: a thread that ends runs the C library's clean-up of
// what a thread may have used (on glibc the resolver's, SunRPC's and
// strerror's), whose code the program would then load for nothing, about
// 150 KiB of it; and under Wine a thread started while another ends may
// never run (seen in one start in a few dozen). The thread starts with this
// object, so that its start, which under Wine takes a few calls into Wine's
// server and a call of every DLL loaded, goes on beside the making of the
// dialog rather than delaying its first look.
//
// A stuck look holds nothing of the caller's and keeps nothing waiting: it
// owns what it uses, and this object's end lets its thread go, so neither
// that end nor the program's waits for it; the system ends it with the
// process, as far as the system can end a thread that waits in a call (Linux
// cannot while a FUSE server has taken the request and not answered it). A
// thread that is not stuck is told to end, and joined.
#pragma once

#include "target_file.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// About a second, a little longer than a look waits for another copy's turn
// at the file, or a read for a lease held elsewhere to be let go, so that a
// file kept for longer is told as kept from reading rather than as not
// answering.
inline constexpr std::chrono::milliseconds kLookTimeLimit{1500};

class TimedLook {
public:
    // Starts the looks' thread, which then waits for the first look.
    explicit TimedLook(std::chrono::milliseconds limit = kLookTimeLimit);
    TimedLook(const TimedLook&) = delete;
    TimedLook& operator=(const TimedLook&) = delete;
    ~TimedLook();

    // What look finds, where it ends within the limit; otherwise, or while
    // the look before is still stuck, NotAnswering. An exception of the look
    // reaches the caller. look must own what it uses, as it may outlive
    // both this object and the caller.
    TargetLook Take(std::function<TargetLook()> look);

    // The look at the terrain file at target (LookAtTarget), as Take
    // gives it: the look that every caller takes, the dialog and the
    // command line alike.
    TargetLook LookAt(const TargetLocation& target);

private:
    // What the caller and the looks' thread share, which outlives this
    // object where a look is stuck.
    struct Queue {
        std::mutex Mutex;
        std::condition_variable Changed;
        std::packaged_task<TargetLook()> Next; // valid until the thread takes it
        bool Ending = false;                   // the thread is to end once idle
    };

    static void TakeLooks(const std::shared_ptr<Queue>& queue);

    std::chrono::milliseconds limit_;
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    std::future<TargetLook> pending_; // the last look started
    std::thread looker_;              // the looks' thread
};
