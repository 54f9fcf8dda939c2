/*
 * Reads windows and icons back through plain Win32 calls and hands them over as standard strings,
 * vectors and an IconPicture. No function keeps state between calls, and each result is a
 * snapshot: a listed handle goes stale when its window is destroyed. Only the icon reader holds
 * GDI resources, which it gives back before it builds the pixels.
 */
#include "win32_windows.h"

std::string Utf8(const std::wstring& text) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text never reaches it.
    if (text.empty()) {
        return std::string();
    }
    const int length = static_cast<int>(text.size());
    // The first call only measures. As the length is passed explicitly, no terminator is counted:
    // "é" is one UTF-16 unit and gives two bytes.
    std::string narrow(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), length,
                                                                    nullptr, 0, nullptr, nullptr)),
                       '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(),
                        static_cast<int>(narrow.size()), nullptr, nullptr);
    return narrow;
}

std::wstring Utf16(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int length = static_cast<int>(text.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(),
                        static_cast<int>(wide.size()));
    return wide;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    // The buffer has one place more for the terminator. GetWindowTextLengthW may report more than
    // the text has, so the count actually copied sets the final length.
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    CharLowerW(name);
    return name;
}

namespace {

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    // FALSE would end the enumeration after the first window.
    return TRUE;
}

} // namespace

std::vector<HWND> ThreadWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> ChildrenInZOrder(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

RECT RectInClient(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // The rectangle is passed as two points, from screen to client coordinates: a left top of
    // (110, 220) with the parent's client origin at (100, 200) becomes (10, 20).
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

IconPicture PictureOfIcon(HICON icon) {
    IconPicture picture;
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) {
        return picture;
    }
    BITMAP bitmap{};
    GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap);
    picture.Width = bitmap.bmWidth;
    // Without a colour bitmap the mask holds both halves; icons from a 4-bit image have one.
    picture.Height = info.hbmColor != nullptr ? bitmap.bmHeight : bitmap.bmHeight / 2;

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = picture.Width;
    format.bmiHeader.biHeight = -picture.Height; // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    const std::size_t count = static_cast<std::size_t>(picture.Width) * picture.Height;
    std::vector<std::uint32_t> colours(count);
    std::vector<std::uint32_t> mask(count);
    HDC screen = GetDC(nullptr);
    // Both bitmaps are converted to 32 bits a pixel, so one index serves both arrays.
    GetDIBits(screen, info.hbmColor, 0, picture.Height, colours.data(), &format, DIB_RGB_COLORS);
    GetDIBits(screen, info.hbmMask, 0, picture.Height, mask.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // GetIconInfo makes these bitmaps for the caller, who has to delete them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t colour = colours[i] & 0xFFFFFF;
        const bool masked = (mask[i] & 0xFFFFFF) != 0;
        // A masked pixel that is not black keeps its colour and does not count as clear.
        picture.Pixels.push_back(masked && colour == 0 ? kClearPixel : colour);
    }
    return picture;
}
