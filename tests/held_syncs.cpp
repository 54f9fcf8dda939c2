/*
 * One process-wide flag holds the syncs and one counter tells how many are inside the wait, both
 * atomic because test and syncing threads share them.
 */
#include "held_syncs.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constinit std::atomic<bool> g_held = false;
constinit std::atomic<int> g_waiting = 0;

} // namespace

HeldSyncs::HeldSyncs() { g_held = true; }

HeldSyncs::~HeldSyncs() { LetGo(); }

int HeldSyncs::Waiting() const { return g_waiting; }

void HeldSyncs::LetGo() { g_held = false; }

void WaitWhileSyncsHeld() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Counted before the flag is read, so even a sync that is not held shows in Waiting() for a
    // moment.
    ++g_waiting;
    while (g_held && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    --g_waiting;
}
