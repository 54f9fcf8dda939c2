// other_window RELEASE: another program's window, which comes up in front
// and takes the focus from whatever window had it, as when the user turns to
// another program, and which closes once the file RELEASE exists (for a
// minute at most), so that Windows hands the focus back. Prints "active" once
// it is the active window. Exits with 0 when released, 1 when it cannot show
// its window or it does not become active, 3 after the minute.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

namespace {

constexpr const wchar_t* kClass = L"VantrelTestOtherWindow";

// Handles what has come for the window, for up to a twentieth of a second.
void HandleMessages() {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2) {
        std::fprintf(stderr, "usage: other_window RELEASE\n");
        return 2;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    const HWND window =
        RegisterClassExW(&windowClass) != 0
            ? CreateWindowExW(0, kClass, L"Another program", WS_OVERLAPPEDWINDOW, 0, 0, 240, 120,
                              nullptr, nullptr, windowClass.hInstance, nullptr)
            : nullptr;
    if (window == nullptr) {
        std::fprintf(stderr, "other_window: cannot make the window (error %lu)\n", GetLastError());
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    for (int poll = 0; poll < 100 && GetForegroundWindow() != window; ++poll) {
        HandleMessages();
    }
    if (GetForegroundWindow() != window) {
        std::fprintf(stderr, "other_window: the window did not become active\n");
        return 1;
    }
    std::printf("active\n");
    std::fflush(stdout);

    constexpr int kPolls = 60 * 20;
    int status = 3;
    for (int poll = 0; poll < kPolls; ++poll) {
        if (GetFileAttributesW(argv[1]) != INVALID_FILE_ATTRIBUTES) {
            status = 0;
            break;
        }
        HandleMessages();
    }
    DestroyWindow(window);
    LocalFree(argv);
    return status;
}
