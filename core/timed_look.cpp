#include "timed_look.h"

#include <thread>
#include <utility>

TargetLook TimedLook::Take(std::function<TargetLook()> look) {
    constexpr TargetLook kNotAnswering{TargetState::NotAnswering};
    if (pending_.valid() &&
        pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return kNotAnswering;
    }
    // A future of a packaged_task, unlike one of std::async, does not wait
    // for the task when it goes.
    std::packaged_task<TargetLook()> task(std::move(look));
    pending_ = task.get_future();
    std::thread(std::move(task)).detach();
    if (pending_.wait_for(limit_) != std::future_status::ready) {
        return kNotAnswering;
    }
    return pending_.get();
}
