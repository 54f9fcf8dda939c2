// The reader process, asked over one pipe and answering over another.
#include "accessibility_reader.h"

#include <FL/Fl.H>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace {

// A bound on a loaded machine, never a pace: the reader's own waits are 30 s.
constexpr auto kAnswerBound = std::chrono::seconds(40);

} // namespace

// Each failure leaves its reason in lacking_, and Read then returns at once with no controls.
AccessibilityReader::AccessibilityReader() {
    std::array<int, 2> requests{};
    std::array<int, 2> answers{};
    // Close-on-exec keeps these four descriptors out of the reader, which gets just the two copies
    // made below as its stdin and stdout. If it inherited the writing end of requests, it would
    // never see its input end.
    if (pipe2(requests.data(), O_CLOEXEC) != 0 || pipe2(answers.data(), O_CLOEXEC) != 0) {
        lacking_ = "no pipe to an AT-SPI reader";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
    const char* argv[] = {"dbus-run-session", "--", "/usr/bin/python3",
                          VANTREL_ACCESSIBILITY_READER, nullptr};
    const int spawned =
        posix_spawnp(&reader_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The reader holds its own copies of these ends. Were answers[1] kept open here, a reader that
    // died would not show as end of file in ReadLine.
    close(requests[0]);
    close(answers[1]);
    requests_ = requests[1];
    answers_ = answers[0];
    if (spawned != 0) {
        // The destructor waits only for a positive pid, so a failed spawn leaves nothing to wait
        // for.
        reader_ = -1;
        lacking_ = "no dbus-run-session (dbus-daemon) to run an AT-SPI reader in";
        return;
    }
    // A reader that is gone makes a request fail, not end this process.
    signal(SIGPIPE, SIG_IGN);
    // The first line is a greeting: "bus " and an address, or "lacking " and a reason. The substr
    // offsets 4 and 8 are the lengths of those prefixes.
    std::string line;
    if (!ReadLine(line)) {
        lacking_ = "the AT-SPI reader did not start";
    } else if (line.starts_with("lacking ")) {
        lacking_ = "no AT-SPI reader: " + line.substr(8);
    } else if (!line.starts_with("bus ")) {
        lacking_ = "the AT-SPI reader said " + line;
    } else {
        setenv("DBUS_SESSION_BUS_ADDRESS", line.substr(4).c_str(), 1);
    }
}

// The requests pipe must be closed before waitpid, which blocks until the child has exited.
AccessibilityReader::~AccessibilityReader() {
    if (requests_ >= 0) {
        close(requests_); // the end of its requests ends it
    }
    if (answers_ >= 0) {
        close(answers_);
    }
    if (reader_ > 0) {
        int status = 0;
        waitpid(reader_, &status, 0);
    }
}

std::vector<AccessibleSeen> AccessibilityReader::Read(const std::string& caption) {
    std::vector<AccessibleSeen> controls;
    if (!lacking_.empty()) {
        return controls;
    }
    const std::string request = "read " + std::to_string(getpid()) + " " + caption + "\n";
    if (write(requests_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        lacking_ = "the AT-SPI reader is gone";
        return controls;
    }
    std::string line;
    // ReadLine leaves line as it was when it fails, so after the loop anything but "end" means the
    // answer was cut short.
    while (ReadLine(line) && line != "end") {
        if (!line.starts_with("control ")) {
            lacking_ = "the AT-SPI reader: " + line;
            return {};
        }
        // From "control 0 1 Save as" come Unavailable false, Focused true and the name "Save as";
        // getline keeps the spaces within a name.
        std::istringstream fields(line.substr(8));
        int unavailable = 0;
        int focused = 0;
        AccessibleSeen seen;
        fields >> unavailable >> focused;
        fields.get(); // the space before the name
        std::getline(fields, seen.Name);
        seen.Unavailable = unavailable != 0;
        seen.Focused = focused != 0;
        controls.push_back(seen);
    }
    if (line != "end") {
        lacking_ = "the AT-SPI reader did not answer";
        return {};
    }
    return controls;
}

// One read may bring several lines or part of one, so pending_ keeps what follows the newline for
// the next call. The time bound applies to each line, not to a whole answer.
bool AccessibilityReader::ReadLine(std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerBound;
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        pollfd answer{answers_, POLLIN, 0};
        // A zero timeout only asks whether bytes are there; the waiting is left to Fl::wait, so
        // FLTK's events are still handled.
        if (poll(&answer, 1, 0) > 0) {
            std::array<char, 4096> buffer{};
            const ssize_t got = read(answers_, buffer.data(), buffer.size());
            if (got <= 0) {
                return false;
            }
            pending_.append(buffer.data(), static_cast<std::size_t>(got));
            continue;
        }
        // Meanwhile the bridge answers the reader's questions.
        Fl::wait(0.01);
    }
}
