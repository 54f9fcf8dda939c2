// Start-up time and peak memory of two programs, measured alternately on the
// same X display: the time from starting a program to its first window of
// some size being mapped, and the peak resident memory of the process by
// then. With a LAUNCHER (wine), each program is started by it, and only the
// time is given: the memory would be the launcher's as much as the
// program's. A first run of each, which may prepare the launcher's caches
// and services, is not counted.
//
// startup_bench RUNS RESULTS.md PROGRAM FLOOR_PROGRAM [LAUNCHER]
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double milliseconds = 0;
    long peakKilobytes = 0;
};

constexpr auto kMapTimeout = std::chrono::seconds(10);
// Time for the first picture after mapping, so that memory counts drawing too.
constexpr auto kSettle = std::chrono::milliseconds(300);

// A window of no size (Wine's for a program's taskbar button) is not the
// one the user waits for.
bool IsOfSomeSize(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.width > 1 &&
           attributes.height > 1;
}

bool WaitForMap(Display* display, Clock::time_point deadline) {
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && IsOfSomeSize(display, event.xmap.window)) {
                return true;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

std::optional<Sample> Measure(Display* display, const std::string& program,
                              const std::string& launcher) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);

    std::vector<char*> argv;
    if (!launcher.empty()) {
        argv.push_back(const_cast<char*>(launcher.c_str()));
    }
    argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const auto start = Clock::now();
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return std::nullopt;
    }
    const bool mapped = WaitForMap(display, start + kMapTimeout);
    const auto end = Clock::now();
    std::this_thread::sleep_for(kSettle);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!mapped) {
        return std::nullopt;
    }
    return Sample{std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

template <typename T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: startup_bench RUNS RESULTS.md PROGRAM FLOOR_PROGRAM [LAUNCHER]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string programs[] = {argv[3], argv[4]};
    const std::string launcher = argc == 6 ? argv[5] : "";
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_bench: no X display\n");
        return 1;
    }
    std::vector<double> times[2];
    std::vector<long> memory[2];
    for (int run = -1; run < runs; ++run) {
        for (int which = 0; which < 2; ++which) {
            const std::optional<Sample> sample = Measure(display, programs[which], launcher);
            if (!sample) {
                std::fprintf(stderr, "startup_bench: %s mapped no window\n",
                             programs[which].c_str());
                return 1;
            }
            if (run < 0) {
                continue;
            }
            times[which].push_back(sample->milliseconds);
            memory[which].push_back(sample->peakKilobytes);
        }
    }
    XCloseDisplay(display);

    const double time = Median(times[0]);
    const double floorTime = Median(times[1]);
    const long kilobytes = Median(memory[0]);
    const long floorKilobytes = Median(memory[1]);
    char table[512];
    if (launcher.empty()) {
        std::snprintf(
            table, sizeof table,
            "| Start-up to the mapped window (%d runs each) | %.1f ms | %.1f ms | %.2f |\n"
            "| Peak resident memory | %ld KiB | %ld KiB | %.2f |\n",
            runs, time, floorTime, time / floorTime, kilobytes, floorKilobytes,
            static_cast<double>(kilobytes) / static_cast<double>(floorKilobytes));
    } else {
        std::snprintf(table, sizeof table,
                      "| Start-up to the mapped window under %s (%d runs each) | %.1f ms | %.1f ms "
                      "| %.2f |\n",
                      launcher.c_str(), runs, time, floorTime, time / floorTime);
    }
    std::printf("%s", table);
    std::ofstream(argv[2]) << table;
    return 0;
}
