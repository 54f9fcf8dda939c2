// The Windows program's start narrows the search for DLLs to System32: a DLL
// beside the program, which the search found before, is found no more by its
// name, while Windows' own DLLs still are.
#include "system_start.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(SystemStart, LeavesOnlySystem32ToLoadDllsFrom) {
    // The probe lies beside this program, the first folder searched by default.
    const HMODULE before = LoadLibraryW(L"dll_search_probe.dll");
    ASSERT_NE(before, nullptr) << "the probe beside the program is not found even before the start";
    ASSERT_TRUE(FreeLibrary(before));

    EXPECT_EQ(SystemStart(0, nullptr), std::nullopt);

    const HMODULE after = LoadLibraryW(L"dll_search_probe.dll");
    EXPECT_EQ(after, nullptr) << "the DLL beside the program is still found";
    if (after != nullptr) {
        FreeLibrary(after);
    }
    const HMODULE system = LoadLibraryW(L"version.dll");
    EXPECT_NE(system, nullptr) << "a DLL of System32 is no longer found";
    if (system != nullptr) {
        FreeLibrary(system);
    }
}
