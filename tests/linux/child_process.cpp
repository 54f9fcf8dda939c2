/*
 * Runs programs and functions in forked children and turns the way they end into a number. Start
 * connects a program's standard output to a pipe; RunProgram drains that pipe and then waits,
 * while ChildProgram keeps pipe and process so that a test can read in steps. A child must be
 * waited for just once, and its output read first if it may fill the pipe.
 */
#include "child_process.h"

#include "forked.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace {

constexpr uid_t kNobody = 65534;

// 128 + the signal when a signal ended the child, as a shell reports it.
int ExitStatusOf(pid_t child) {
    // A child killed by signal 9 gives 137; -1 means there was no status to collect.
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return -1;
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Started {
    pid_t process = -1;
    int output = -1; // the read end of the child's standard output
};

Started Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::filesystem::path& workingDirectory, const std::function<void()>& prepare) {
    std::array<int, 2> pipeEnds{};
    if (pipe(pipeEnds.data()) != 0) {
        return {};
    }
    // The pointers lead into program and arguments, which outlive the exec; execv takes non-const
    // pointers but does not write through them.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (prepare) {
            prepare();
        }
        // The folder changes first, so a relative program path is looked up from workingDirectory.
        // If either call fails, _exit gives 127 without running the test's destructors in the
        // child.
        if (chdir(workingDirectory.c_str()) == 0) {
            execv(program.c_str(), argv.data());
        }
        _exit(127);
    }
    // While the parent held this write end, ReadAll would never see the end of the output.
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return {};
    }
    return {child, pipeEnds[0]};
}

std::string ReadAll(int output) {
    std::string text;
    std::array<char, 4096> buffer{};
    for (ssize_t n; (n = read(output, buffer.data(), buffer.size())) > 0;) {
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace

struct ChildProgram::System {
    explicit System(const Started& started) : Process(started.process), Output(started.output) {}
    System(const System&) = delete;
    System& operator=(const System&) = delete;
    ~System() {
        // Closed before the wait, so a child blocked on a full pipe fails its write instead of
        // blocking forever.
        close(Output);
        if (Process > 0) {
            waitpid(Process, nullptr, 0);
        }
    }
    pid_t Process;
    int Output;
};

ChildProgram::ChildProgram(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingDirectory) {
    const Started started = Start(program, arguments, workingDirectory, {});
    if (started.process > 0) {
        system_ = std::make_unique<System>(started);
    }
}

ChildProgram::~ChildProgram() = default;

std::optional<char> ChildProgram::ReadByte() {
    char byte = 0;
    if (system_ == nullptr || read(system_->Output, &byte, 1) != 1) {
        return std::nullopt;
    }
    return byte;
}

std::string ChildProgram::ReadToEnd() {
    return system_ == nullptr ? std::string() : ReadAll(system_->Output);
}

int ChildProgram::Wait() {
    if (system_ == nullptr || system_->Process <= 0) {
        return -1;
    }
    // The -1 left behind makes a second Wait return -1 and keeps the destructor from waiting
    // again.
    return ExitStatusOf(std::exchange(system_->Process, -1));
}

ProgramOutput RunProgram(const std::filesystem::path& program,
                         const std::filesystem::path& workingDirectory,
                         const std::function<void()>& prepare) {
    ProgramOutput output;
    const Started started = Start(program, {}, workingDirectory, prepare);
    if (started.process > 0) {
        output.standardOutput = ReadAll(started.output);
        close(started.output);
        output.exitCode = ExitStatusOf(started.process);
    }
    return output;
}

int RunUnprivileged(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(254);
        }
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}
