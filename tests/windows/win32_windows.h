// What the Windows tests read of windows through the Windows API, as any
// program could: their texts in UTF-8, their classes, the windows of this
// thread and the children of a window in z-order, and an icon's picture.
#pragma once

#include "icon_picture.h"

#include <windows.h>

#include <string>
#include <vector>

std::string Utf8(const std::wstring& text);
std::wstring Utf16(const std::string& text);

std::wstring TextOf(HWND window);
// The window's class name in lower case, as "button" or "#32770".
std::wstring ClassOf(HWND window);

// This thread's top-level windows.
std::vector<HWND> ThreadWindows();
// The child windows in z-order, which is the dialog manager's tab order.
std::vector<HWND> ChildrenInZOrder(HWND parent);
// A child window's rectangle in its parent's client area.
RECT RectInClient(HWND control);

// The picture Windows draws for an icon: its colour image where the AND
// mask is clear, kClearPixel where it is set over black.
IconPicture PictureOfIcon(HICON icon);
