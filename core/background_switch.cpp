#include "background_switch.h"

#include <stdexcept>
#include <system_error>
#include <utility>

BackgroundSwitch::~BackgroundSwitch() {
    if (runner_.joinable()) {
        runner_.join();
    }
}

void BackgroundSwitch::Start(std::function<SwitchOutcome()> work, SwitchReports reports) {
    if (Running()) {
        throw std::logic_error("a switch is already running");
    }
    std::packaged_task<SwitchOutcome()> task(std::move(work));
    outcome_ = task.get_future().share();
    // The runner watches the switch and tells the caller; the switch's own
    // thread does nothing else, so the storage it may wait for holds up
    // nothing but the switch.
    runner_ = std::thread([task = std::move(task), outcome = outcome_, patience = patience_,
                           reports = std::move(reports)]() mutable {
        std::thread switching;
        try {
            switching = std::thread(std::ref(task));
        } catch (const std::system_error&) {
            // No second thread to be had: the runner switches itself, and
            // can tell only its end.
            task();
        }
        if (switching.joinable()) {
            if (outcome.wait_for(patience) != std::future_status::ready && reports.Stalled) {
                reports.Stalled();
            }
            switching.join();
        }
        if (reports.Ended) {
            reports.Ended();
        }
    });
}

SwitchOutcome BackgroundSwitch::Finish() {
    if (!outcome_.valid()) {
        throw std::logic_error("no switch was started");
    }
    if (runner_.joinable()) {
        runner_.join();
    }
    return std::exchange(outcome_, {}).get();
}
