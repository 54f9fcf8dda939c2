// The Windows program's start: DLLs are loaded from System32 alone, and an
// option is answered (command_line.h) without a window.
//
// The program sits in a host's install folder, among the host's DLLs, and may be
// started from any working folder: neither is searched for a DLL that
// Windows, or a library it loads for the program, asks for by name, from the
// program's first instruction on. On Vista and 7 without the update that
// allows this (KB2533623), only the working folder is left out, and the
// program's own folder is still searched (dll_search.h).
//
// The search is narrowed before any code of the program or its runtime has
// run, as early as the system allows: Windows calls an executable's TLS
// callbacks with DLL_PROCESS_ATTACH once the DLLs of its import table are
// loaded and before its entry point, so before the C runtime's start-up and
// every constructor, the stack protector's among them (libssp seeds its
// guard with the crypto provider, which loads DLLs by name). The callback
// is the first of the table: the linker sorts the .CRT$XL* sections by name,
// and the C runtime's own callback is in .CRT$XLC. What loads before it is
// the import table's DLLs, which are all KnownDLLs that Windows takes from
// System32. (The load configuration's DependentLoadFlags would say so of
// them too; GNU ld 2.40 links no load configuration.)
//
// The program stays a GUI one, so that a double-click opens no console. Its
// answer goes to the handles it was given where they lead to a file, a pipe
// or a device (a mod manager's redirection, or NUL), in UTF-8 with CR LF
// line ends; otherwise to the console of the program that started it, where
// there is one (cmd, PowerShell), which it attaches to. Started with neither,
// as from a shortcut, it says nothing, and only its exit code tells.
#include "system_start.h"

#include "command_line.h"
#include "dll_search.h"

#include <string>
#include <string_view>

#include <windows.h>

namespace {

void NTAPI NarrowDllSearchAtLoad(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        NarrowDllSearch(FindSetDefaultDllDirectories());
    }
}

} // namespace

// The TLS callback table's entry, kept though nothing refers to it.
__attribute__((section(".CRT$XLB"), used)) extern const PIMAGE_TLS_CALLBACK vantrelNarrowDllSearch =
    NarrowDllSearchAtLoad;

namespace {

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// A handle the program was given, to a file, a pipe, a device or a console;
// none where it was given nothing.
HANDLE GivenHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
    case FILE_TYPE_CHAR:
        return handle;
    default:
        return nullptr;
    }
}

// The console of the program that started this one, opened once for both
// outputs; none where that program has no console.
HANDLE ParentConsole() {
    static const HANDLE console = [] {
        if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
            return INVALID_HANDLE_VALUE;
        }
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }();
    return console == INVALID_HANDLE_VALUE ? nullptr : console;
}

bool WriteBytes(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD length = static_cast<DWORD>(bytes.size());
        if (WriteFile(handle, bytes.data(), length, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// A console shows UTF-16; the text's bytes would be read in its code page.
bool WriteToConsole(HANDLE console, const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    DWORD written = 0;
    return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                         nullptr) != 0 &&
           written == wide.size();
}

// Lines end with CR LF in the files and pipes of Windows.
std::string WithWindowsLineEnds(const std::string& text) {
    std::string ended;
    for (const char character : text) {
        if (character == '\n') {
            ended += '\r';
        }
        ended += character;
    }
    return ended;
}

// Whether text reached where it is to go; nowhere to go is no failure.
bool Printed(const std::string& text, DWORD which) {
    if (text.empty()) {
        return true;
    }
    if (const HANDLE given = GivenHandle(which)) {
        return IsConsole(given) ? WriteToConsole(given, text)
                                : WriteBytes(given, WithWindowsLineEnds(text));
    }
    if (const HANDLE console = ParentConsole()) {
        return WriteToConsole(console, text);
    }
    return true;
}

} // namespace

std::optional<int> SystemStart(int argc, char* argv[]) {
    const std::optional<CommandAnswer> answer = AnswerCommandLine(argc, argv);
    if (!answer) {
        return std::nullopt;
    }
    const bool output = Printed(answer->Output, STD_OUTPUT_HANDLE);
    const bool errors = Printed(answer->Errors, STD_ERROR_HANDLE);
    return ExitStatusOnceWritten(*answer, output && errors);
}
