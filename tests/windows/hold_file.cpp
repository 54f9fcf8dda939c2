// hold_file FILE RELEASE: keeps FILE open the way a program that reads it and
// lets no one else write it does (FILE_SHARE_READ), until the file RELEASE
// exists, for a minute at most. Prints "holding" once FILE is open. Exits
// with 0 when released, 1 when FILE cannot be opened, 3 after the minute.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

int main() {
    // The names may hold any letter, so they are read as UTF-16.
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 3) {
        std::fprintf(stderr, "usage: hold_file FILE RELEASE\n");
        return 2;
    }
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_file: cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);

    constexpr int kPolls = 60 * 20;
    int status = 3;
    for (int poll = 0; poll < kPolls; ++poll) {
        if (GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES) {
            status = 0;
            break;
        }
        Sleep(50);
    }
    CloseHandle(file);
    LocalFree(argv);
    return status;
}
