// load_by_name DLL: loads the DLL by its name, as the default search finds
// it, and exits with 0 when it was found.
#include <windows.h>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        return 2;
    }
    return LoadLibraryW(argv[1]) != nullptr ? 0 : 1;
}
