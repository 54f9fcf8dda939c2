/*
 * Starts a program with its standard output on a pipe, then reads that pipe and the exit code. The
 * constructor sets system_ only once the child runs, so a null system_ means that it did not
 * start, and each method checks for it. Read the output before calling Wait: a child with more to
 * print than the pipe takes stays blocked until it is read.
 */
#include "child_process.h"

#include <windows.h>

#include <array>
#include <utility>

namespace {

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return handle_; }
    // For calls that fill in a handle; one already held would be overwritten unclosed, so use it
    // on an empty Handle.
    HANDLE* Out() { return &handle_; }
    void Close() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
        // Set to null so that the destructor does not close the handle a second time.
        handle_ = nullptr;
    }

private:
    HANDLE handle_;
};

// One argument as the C runtime of the child splits its command line again:
// quoted, with the backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: \" becomes
        // \\\". Before other characters they stay as they are.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

} // namespace

struct ChildProgram::System {
    Handle Process;
    Handle Output; // the read end of the child's standard output
};

ChildProgram::ChildProgram(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingDirectory) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto system = std::make_unique<System>();
    Handle writeEnd;
    // Both ends are created inheritable; the read end is then taken back, as the child needs only
    // the write end.
    if (!CreatePipe(system->Output.Out(), writeEnd.Out(), &inheritable, 0) ||
        !SetHandleInformation(system->Output.Get(), HANDLE_FLAG_INHERIT, 0)) {
        return;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = Quoted(program.wstring());
    for (const std::string& argument : arguments) {
        commandLine += L" " + Quoted(std::wstring(argument.begin(), argument.end()));
    }
    PROCESS_INFORMATION started{};
    // TRUE lets the child inherit the pipe's write end. CreateProcessW may change the command line
    // in place, hence the writable buffer.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        workingDirectory.c_str(), &startup, &started)) {
        return;
    }
    *system->Process.Out() = started.hProcess;
    CloseHandle(started.hThread);
    // Only the child may hold the write end now, so its output ends when it does.
    writeEnd.Close();
    system_ = std::move(system);
}

ChildProgram::~ChildProgram() {
    if (system_ != nullptr) {
        WaitForSingleObject(system_->Process.Get(), INFINITE);
    }
}

std::optional<char> ChildProgram::ReadByte() {
    char byte = 0;
    DWORD count = 0;
    if (system_ == nullptr || !ReadFile(system_->Output.Get(), &byte, 1, &count, nullptr) ||
        count != 1) {
        return std::nullopt;
    }
    return byte;
}

std::string ChildProgram::ReadToEnd() {
    std::string text;
    std::array<char, 4096> buffer{};
    DWORD count = 0;
    // Once the write end is closed and the pipe is empty, ReadFile fails, which ends the loop.
    while (system_ != nullptr &&
           ReadFile(system_->Output.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &count,
                    nullptr) &&
           count > 0) {
        text.append(buffer.data(), count);
    }
    return text;
}

int ChildProgram::Wait() {
    DWORD exitCode = 0;
    if (system_ == nullptr ||
        WaitForSingleObject(system_->Process.Get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(system_->Process.Get(), &exitCode)) {
        return -1;
    }
    // Exit codes above INT_MAX come out negative: an access violation, 0xC0000005, gives
    // -1073741819.
    return static_cast<int>(exitCode);
}
