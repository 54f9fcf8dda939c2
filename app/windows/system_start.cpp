// The Windows program's start: DLLs are loaded from System32 alone. The
// program sits in a host's install folder, among the host's DLLs, and may be
// started from any working folder: neither is searched for a DLL that
// Windows, or a library it loads for the program, asks for by name. The
// command line is not read.
#include "system_start.h"

#include <windows.h>

namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32, which the headers declare only for Windows 8.
constexpr DWORD kSearchSystem32 = 0x00000800;

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

} // namespace

std::optional<int> SystemStart(int /*argc*/, char* /*argv*/[]) {
    // Windows 8 and later have it; Vista and 7 only with the update that
    // brought it (KB2533623), so it is looked up. Without it the search
    // stays the system's own.
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories != nullptr) {
        setDefaultDllDirectories(kSearchSystem32);
    }
    return std::nullopt;
}
