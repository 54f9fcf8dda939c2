// Whether the program runs under Wine, whose ntdll exports its version
// where Windows' has no such function.
#include "os.h"

#include <windows.h>

namespace os {

bool RunsUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace os
