// The search for the DLLs that Windows, or a library it loads for the
// program, asks for by name: narrowed to System32 where the system can, and
// otherwise as far as it can.
#pragma once

#include <windows.h>

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

// Windows 8 and later have it; Vista and 7 only with the update that brought
// it (KB2533623), so it is looked up: nullptr where the system has none.
inline SetDefaultDllDirectoriesFunction FindSetDefaultDllDirectories() {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "SetDefaultDllDirectories")));
}

// With setDefaultDllDirectories, System32 alone is searched. Without it, the
// current folder is left out, and the rest of the system's own search stays:
// the program's own folder first, then System32, the Windows folders and
// the folders of PATH. The DLL directory takes the current folder's place
// in that search; it is System32, searched anyway, which leaves out the
// current folder as an empty one would, and under Wine too, which takes an
// empty one for none.
inline void NarrowDllSearch(SetDefaultDllDirectoriesFunction setDefaultDllDirectories) {
    // LOAD_LIBRARY_SEARCH_SYSTEM32, which the headers declare only for Windows 8.
    constexpr DWORD kSearchSystem32 = 0x00000800;
    if (setDefaultDllDirectories != nullptr && setDefaultDllDirectories(kSearchSystem32)) {
        return;
    }
    wchar_t system32[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system32, MAX_PATH);
    SetDllDirectoryW(length > 0 && length < MAX_PATH ? system32 : L"");
}
