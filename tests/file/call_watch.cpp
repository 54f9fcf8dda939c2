#include "call_watch.h"

#include <cstdio>

namespace {

// Read by every interposed call, from the first the C runtime makes on.
constinit bool g_watching = false;

} // namespace

Watch& TheWatch() {
    // Never destroyed: calls the runtime makes as the process ends still look.
    static Watch* const watch = new Watch;
    return *watch;
}

bool StartWatching(const std::string& path) {
    TheWatch() = Watch{};
    g_watching = IdentifyWatchedFile(path);
    return g_watching;
}

void StopWatching() { g_watching = false; }

bool Watching() { return g_watching; }

Fault FaultOf(const std::string& call) {
    Watch& watch = TheWatch();
    const int occurrence = ++watch.made[call];
    if (watch.failingOccurrence == 0 || watch.failing != call ||
        occurrence != watch.failingOccurrence) {
        return Fault::None;
    }
    watch.eventsBeforeFailure = watch.events.size();
    if (watch.fault == Fault::Kill) {
        KillThisProcess();
    }
    return watch.fault;
}

void BeforeWrite() {
    if (TheWatch().writeDelayMilliseconds != 0) {
        SleepMilliseconds(TheWatch().writeDelayMilliseconds);
    }
}

void Record(const Event& event) {
    Watch& watch = TheWatch();
    watch.events.push_back(event);
    if (event.what == Happened::Write && watch.announceFirstWrite) {
        watch.announceFirstWrite = false;
        std::fputc('w', stdout);
        std::fflush(stdout);
    }
}
