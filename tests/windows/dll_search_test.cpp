// Where Windows cannot narrow the search for DLLs to System32 (Vista and 7
// without KB2533623), the program's start leaves the current folder out: a
// DLL there is not found by its name, while Windows' own DLLs still are. The
// probe lies in the current folder only, not beside this program, which is
// searched all the same.
#include "windows/dll_search.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool FoundByName(const wchar_t* name) {
    const HMODULE module = LoadLibraryW(name);
    if (module != nullptr) {
        FreeLibrary(module);
    }
    return module != nullptr;
}

} // namespace

TEST(DllSearch, WithoutSetDefaultDllDirectoriesTheCurrentFolderIsLeftOut) {
    const TempFolder folder;
    fs::copy_file(VANTREL_DLL_SEARCH_PROBE, folder.Path() / "dll_search_probe.dll");
    const fs::path before = fs::current_path();
    fs::current_path(folder.Path());

    NarrowDllSearch(nullptr);
    EXPECT_FALSE(FoundByName(L"dll_search_probe.dll")) << "the DLL in the current folder is found";
    EXPECT_TRUE(FoundByName(L"version.dll")) << "a DLL of System32 is no longer found";

    // The system's own search again: the current folder is one of its folders.
    ASSERT_TRUE(SetDllDirectoryW(nullptr));
    EXPECT_TRUE(FoundByName(L"dll_search_probe.dll"))
        << "the system's own search does not find the DLL in the current folder either";
    fs::current_path(before);
}
