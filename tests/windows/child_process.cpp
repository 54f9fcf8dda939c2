#include "child_process.h"

#include <windows.h>

#include <array>

namespace {

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return handle_; }
    HANDLE* Out() { return &handle_; }
    void Close() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

private:
    HANDLE handle_;
};

} // namespace

ProgramOutput RunProgram(const std::filesystem::path& program,
                         const std::filesystem::path& workingDirectory) {
    ProgramOutput output;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd;
    Handle writeEnd;
    if (!CreatePipe(readEnd.Out(), writeEnd.Out(), &inheritable, 0) ||
        !SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0)) {
        return output;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        workingDirectory.c_str(), &startup, &started)) {
        return output;
    }
    Handle process(started.hProcess);
    Handle thread(started.hThread);
    // Only the child may hold the write end now, so reading ends when it does.
    writeEnd.Close();

    std::array<char, 4096> buffer{};
    DWORD count = 0;
    while (ReadFile(readEnd.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &count,
                    nullptr) &&
           count > 0) {
        output.standardOutput.append(buffer.data(), count);
    }
    DWORD exitCode = 0;
    if (WaitForSingleObject(process.Get(), INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process.Get(), &exitCode)) {
        output.exitCode = static_cast<int>(exitCode);
    }
    return output;
}
