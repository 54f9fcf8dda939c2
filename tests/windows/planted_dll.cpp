// A DLL planted beside a program under the name of one Windows has
// (bcrypt.dll, crypt32.dll, ...): when it is loaded, it leaves a mark beside
// itself, its own file name followed by ".ran", and does nothing else. It
// has no stack protector, whose runtime would load the crypto provider, and
// so the planted DLLs themselves, from inside the loader.
#include <windows.h>

__attribute__((no_stack_protector)) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason,
                                                        LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t name[MAX_PATH + 8] = {};
        const DWORD length = GetModuleFileNameW(instance, name, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            lstrcatW(name, L".ran");
            const HANDLE mark = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            if (mark != INVALID_HANDLE_VALUE) {
                CloseHandle(mark);
            }
        }
    }
    return TRUE;
}
