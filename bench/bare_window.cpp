// The floor for the Windows program's start-up: a Win32 program, with the
// program's manifest (Common Controls 6), that shows a window with the same
// four controls as the dialog, at the same places and in the same font, and
// does nothing else.
#include <windows.h>

namespace {

// Closing the window goes through DefWindowProcW, which destroys it; WM_DESTROY then posts the
// WM_QUIT that ends WinMain's loop. Without that the process would run on with no window. Button
// clicks get the default handling too, so they do nothing.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The control does not own the font, so the caller keeps it until the controls are gone. FALSE
// asks for no redraw, as the parent is still hidden.
void AddControl(HWND parent, HFONT font, const wchar_t* windowClass, const wchar_t* text, int x,
                int y, int width, int height) {
    const HWND control = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE, x, y, width,
                                         height, parent, nullptr, nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command*/, int /*show*/) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"BareWindow";
    RegisterClassExW(&windowClass);
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // 304 by 128 is the client area. AdjustWindowRectEx adds the caption and borders, moving left
    // and top below zero, so the outer size is taken as differences.
    RECT frame{0, 0, 304, 128};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const HWND window = CreateWindowExW(
        0, L"BareWindow", L"bare", style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
        frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    // A negative height asks for characters 11 pixels high, not a cell of 11.
    const HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    AddControl(window, font, L"STATIC", L"Currently Installed - Default Orlestan", 8, 72, 289, 17);
    AddControl(window, font, L"BUTTON", L"Restore default original data for Orlestan area", 8, 8,
               289, 25);
    AddControl(window, font, L"BUTTON", L"Install new data for Orlestan area", 8, 40, 289, 25);
    AddControl(window, font, L"BUTTON", L"Close", 96, 96, 97, 25);
    ShowWindow(window, SW_SHOW);
    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 on an error; a plain truth test would loop on at -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(font);
    return 0;
}
