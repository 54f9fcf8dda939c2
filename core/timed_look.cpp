#include "timed_look.h"

#include <utility>

namespace {

bool Answered(const std::future<TargetLook>& look) {
    return look.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

TimedLook::~TimedLook() {
    if (!looker_.joinable()) {
        return;
    }
    if (pending_.valid() && !Answered(pending_)) {
        looker_.detach();
    } else {
        looker_.join();
    }
}

TargetLook TimedLook::Take(std::function<TargetLook()> look) {
    if (pending_.valid() && !Answered(pending_)) {
        return {TargetState::NotAnswering};
    }
    // The look before has answered: its thread has only to end.
    if (looker_.joinable()) {
        looker_.join();
    }
    // A future of a packaged_task, unlike one of std::async, does not wait
    // for the task when it goes.
    std::packaged_task<TargetLook()> task(std::move(look));
    pending_ = task.get_future();
    looker_ = std::thread(std::move(task));
    if (pending_.wait_for(limit_) != std::future_status::ready) {
        return {TargetState::NotAnswering};
    }
    return pending_.get();
}

TargetLook TimedLook::LookAt(const std::string& targetPath) {
    // The thread may outlive the caller: it gets the path as a copy of its
    // own.
    return Take([path = targetPath] { return LookAtTarget(path); });
}
