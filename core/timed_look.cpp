#include "timed_look.h"

#include <utility>

namespace {

bool Answered(const std::future<TargetLook>& look) {
    return look.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

TimedLook::TimedLook(std::chrono::milliseconds limit) : limit_(limit), looker_(TakeLooks, queue_) {}

TimedLook::~TimedLook() {
    if (!looker_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(queue_->Mutex);
        queue_->Ending = true;
    }
    queue_->Changed.notify_one();
    if (pending_.valid() && !Answered(pending_)) {
        looker_.detach();
    } else {
        looker_.join();
    }
}

void TimedLook::TakeLooks(const std::shared_ptr<Queue>& queue) {
    for (;;) {
        std::packaged_task<TargetLook()> look;
        {
            std::unique_lock lock(queue->Mutex);
            queue->Changed.wait(lock, [&] { return queue->Ending || queue->Next.valid(); });
            if (!queue->Next.valid()) {
                return;
            }
            look = std::move(queue->Next);
        }
        look();
    }
}

TargetLook TimedLook::Take(std::function<TargetLook()> look) {
    if (pending_.valid() && !Answered(pending_)) {
        return {TargetState::NotAnswering};
    }
    // A future of a packaged_task, unlike one of std::async, does not wait
    // for the task when it goes.
    std::packaged_task<TargetLook()> task(std::move(look));
    pending_ = task.get_future();
    {
        const std::lock_guard lock(queue_->Mutex);
        queue_->Next = std::move(task);
    }
    queue_->Changed.notify_one();
    if (pending_.wait_for(limit_) != std::future_status::ready) {
        return {TargetState::NotAnswering};
    }
    return pending_.get();
}

TargetLook TimedLook::LookAt(const TargetLocation& target) {
    // The thread may outlive the caller: it gets the location as a copy of
    // its own.
    return Take([target] { return LookAtTarget(target); });
}
