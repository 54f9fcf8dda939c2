// The Windows program's start narrows the search for DLLs to System32 before
// any constructor runs, the stack protector's among them: a DLL beside the
// program, which the default search finds first, is found by its name
// neither by a constructor nor later, while Windows' own DLLs still are.
#include "system_start.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// LOAD_LIBRARY_SEARCH_APPLICATION_DIR, which the headers declare only for Windows 8.
constexpr DWORD kSearchApplicationDir = 0x00000200;

bool FoundByName(const wchar_t* name) {
    const HMODULE module = LoadLibraryW(name);
    if (module != nullptr) {
        FreeLibrary(module);
    }
    return module != nullptr;
}

// Run by the C runtime with every other constructor, in no order among them.
const bool probeFoundByAConstructor = FoundByName(L"dll_search_probe.dll");

} // namespace

TEST(SystemStart, LeavesOnlySystem32ToLoadDllsFromBeforeAnyConstructor) {
    // The probe lies beside this program, the first folder searched by default.
    const HMODULE beside = LoadLibraryExW(L"dll_search_probe.dll", nullptr, kSearchApplicationDir);
    ASSERT_NE(beside, nullptr) << "the probe is not beside the program";
    ASSERT_TRUE(FreeLibrary(beside));

    EXPECT_FALSE(probeFoundByAConstructor) << "a constructor found the DLL beside the program";
    EXPECT_EQ(SystemStart(0, nullptr), std::nullopt);
    EXPECT_FALSE(FoundByName(L"dll_search_probe.dll")) << "the DLL beside the program is found";
    EXPECT_TRUE(FoundByName(L"version.dll")) << "a DLL of System32 is no longer found";
}
