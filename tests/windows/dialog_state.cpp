// dialog_state CAPTION [close]: prints the state of the dialog another
// program shows under that caption, for tests that work it from outside as a
// user would, in the words of the end-to-end scenarios' description of a
// dialog: each control in z-order, which is the tab order, as a label (a
// static control) or a button, with its text, whether it is enabled and
// which one has the focus, then how many other windows that program shows
// (an error box would be one). With close,
// it sends the dialog what its close box sends instead. Exits with 1 when no
// such dialog is on the screen.
#include "win32_windows.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

BOOL CALLBACK CollectShown(HWND window, LPARAM list) {
    RECT frame{};
    if (IsWindowVisible(window) && GetWindowRect(window, &frame) && !IsRectEmpty(&frame)) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    }
    return TRUE;
}

// Top-level windows that are on the screen: visible, and of some size.
std::vector<HWND> ShownWindows() {
    std::vector<HWND> windows;
    EnumWindows(CollectShown, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

} // namespace

int main(int argc, char** argv) {
    const bool close = argc == 3 && std::string(argv[2]) == "close";
    if (argc != 2 && !close) {
        std::fprintf(stderr, "usage: dialog_state CAPTION [close]\n");
        return 2;
    }
    const std::string wanted = argv[1];
    std::vector<HWND> dialogs;
    for (HWND window : ShownWindows()) {
        if (Utf8(TextOf(window)) == wanted && ClassOf(window) != L"#32770") {
            dialogs.push_back(window);
        }
    }
    if (dialogs.size() != 1) {
        std::printf("%u dialogs captioned %s\n", static_cast<unsigned>(dialogs.size()), argv[1]);
        return 1;
    }
    const HWND dialog = dialogs[0];
    if (close) {
        return PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    }

    GUITHREADINFO thread{};
    thread.cbSize = sizeof(thread);
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring kind = ClassOf(child) == L"static" ? L"label" : ClassOf(child);
        std::printf("%s \"%s\"", Utf8(kind).c_str(), Utf8(TextOf(child)).c_str());
        if (ClassOf(child) == L"button") {
            std::printf(IsWindowEnabled(child) ? " enabled" : " disabled");
        }
        std::printf(child == thread.hwndFocus ? " focused\n" : "\n");
    }

    std::vector<HWND> others;
    for (HWND window : ShownWindows()) {
        if (window != dialog && ProcessOf(window) == ProcessOf(dialog)) {
            others.push_back(window);
        }
    }
    std::printf("other windows %u\n", static_cast<unsigned>(others.size()));
    for (HWND other : others) {
        std::printf("  %s \"%s\"\n", Utf8(ClassOf(other)).c_str(), Utf8(TextOf(other)).c_str());
    }
    return 0;
}
