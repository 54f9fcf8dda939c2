// keep_from_reading FILE RELEASE: keeps FILE from other programs' reading, as
// kept_from_reading.h says each system lets a program do, until the file
// RELEASE exists, for a minute at most. Prints "holding" once it does. Exits
// with 0 when released, 1 when FILE cannot be kept, 3 after the minute; the
// file is let go before it exits.
#include "kept_from_reading.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// Until RELEASE exists, or the minute has passed.
bool Released(const std::filesystem::path& release) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (std::filesystem::exists(release)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: keep_from_reading FILE RELEASE\n");
        return 2;
    }
    bool released = false;
    {
        const KeptFromReading kept{std::filesystem::path(argv[1])};
        if (!kept.Problem().empty()) {
            std::fprintf(stderr, "keep_from_reading: %s\n", kept.Problem().c_str());
            return 1;
        }
        std::printf("holding\n");
        std::fflush(stdout);
        released = Released(argv[2]);
    }
    return released ? 0 : 3;
}
