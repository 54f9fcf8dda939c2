// The Windows program's start: DLLs are loaded from System32 alone. The
// program sits in a host's install folder, among the host's DLLs, and may be
// started from any working folder: neither is searched for a DLL that
// Windows, or a library it loads for the program, asks for by name, from the
// program's first instruction on. On Vista and 7 without the update that
// allows this (KB2533623), only the working folder is left out, and the
// program's own folder is still searched (dll_search.h). The command line is
// not read.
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
#include "system_start.h"

#include "dll_search.h"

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

// Nothing is left to do once the program runs.
std::optional<int> SystemStart(int /*argc*/, char* /*argv*/[]) { return std::nullopt; }
