// Starting another program from a chosen working folder and reading what it
// prints: a copy of a program that must find its own folder from elsewhere,
// or a test program's own copy that switches while the test watches. Each
// system's test folder defines these in its child_process.cpp.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The status of a program that was killed, as a shell gives a SIGKILL's
// (128 + 9); a Windows test program that plays a kill ends itself with it.
inline constexpr int kKilledStatus = 137;

// A program started with ASCII arguments in workingDirectory, its standard
// output a pipe to this process; waited for when it goes.
class ChildProgram {
public:
    ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& workingDirectory);
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram();

    explicit operator bool() const { return system_ != nullptr; }

    // The next byte it prints; nothing once its output has ended.
    std::optional<char> ReadByte();
    // Everything it prints from here on, until its output ends.
    std::string ReadToEnd();
    // Waits for it to end: its exit status, kKilledStatus when it was
    // killed, -1 when it never started.
    int Wait();

private:
    struct System; // the system's hold on the running program
    std::unique_ptr<System> system_;
};

struct ProgramOutput {
    int exitCode = -1; // -1 when the program could not be started
    std::string standardOutput;

    // The lines of the output, whichever line ends its system gives them.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = standardOutput.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const bool crLf = end > start && standardOutput[end - 1] == '\r';
            lines.push_back(standardOutput.substr(start, end - start - (crLf ? 1 : 0)));
        }
        return lines;
    }
};

// Starts program with no arguments in workingDirectory and waits for it.
inline ProgramOutput RunProgram(const std::filesystem::path& program,
                                const std::filesystem::path& workingDirectory) {
    ChildProgram child(program, {}, workingDirectory);
    ProgramOutput output;
    output.standardOutput = child.ReadToEnd();
    output.exitCode = child.Wait();
    return output;
}
