// The program's icon on X11: its picture in each size the Windows program
// carries, from a title bar's 16 pixels to a HiDPI task switcher's 256, so
// that the desktop takes the size it shows instead of scaling one image.
#pragma once

class Fl_Window;

// Keeps the XPM picture as the icon of every window shown from now on; with
// none, windows have no icon.
void SetWindowIcon(const char* const* xpm);

// Gives a window just shown the icon kept, in 16, 24, 32, 48 and 256 pixels
// (_NET_WM_ICON), written with the requests that map it. Each pixel of a
// size is the picture's pixel under its centre, and those on its edge are
// the picture's edge pixels, so that a frame stays whole and no colour is
// made up: as the Windows build draws its icon file. The property is sent a
// part at a time, so that the program never holds the 256-pixel image: the
// display keeps it.
void WriteWindowIcon(const Fl_Window& shown);
