#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace {

constexpr uid_t kNobody = 65534;

int ExitCodeOf(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace

int RunUnprivileged(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(254);
        }
        _exit(body());
    }
    return child < 0 ? -1 : ExitCodeOf(child);
}

ProgramOutput RunProgram(const std::string& program, const std::string& workingDirectory,
                         const std::function<void()>& prepare) {
    ProgramOutput output;
    std::array<int, 2> pipeEnds{};
    if (pipe(pipeEnds.data()) != 0) {
        return output;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (prepare) {
            prepare();
        }
        if (chdir(workingDirectory.c_str()) == 0) {
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(pipeEnds[1]);
    std::array<char, 4096> buffer{};
    for (ssize_t n; (n = read(pipeEnds[0], buffer.data(), buffer.size())) > 0;) {
        output.standardOutput.append(buffer.data(), static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    output.exitCode = child < 0 ? -1 : ExitCodeOf(child);
    return output;
}
