// The program's icon on X11: its picture in each size the Windows program
// carries, from a title bar's 16 pixels to a HiDPI task switcher's 256, so
// that the desktop takes the size it shows instead of scaling one image.
#pragma once

// Gives every window made from now on the XPM picture as its icon, in 16, 24,
// 32, 48 and 256 pixels (_NET_WM_ICON); with no picture, no icon. Each pixel
// of a size is the picture's pixel under its centre, and those on its edge
// are the picture's edge pixels, so that a frame stays whole and no colour
// is made up: as the Windows build draws its icon file.
void SetWindowIcon(const char* const* xpm);
