// Where the FLTK backend puts its top-level windows, and what it tells the X
// window manager about their frames that FLTK 1.3 has no call for.
#pragma once

class Fl_Window;

// Moves the window, not yet shown, to the middle of the first screen.
void CenterOnScreen(Fl_Window& window);

// Looks up, once, the names of the properties AllowOnlyMoveAndClose writes,
// so that writing them then asks the display nothing: they go out with
// FLTK's request to map the window, before the window manager reads them.
void PrepareFrameHints();

// Asks for a frame that can be moved and closed, and has no minimise or
// maximise box: the window is a dialog by its _NET_WM_WINDOW_TYPE, for the
// window managers of today, and lists only move and close in
// _MOTIF_WM_HINTS, for older ones. FLTK writes _MOTIF_WM_HINTS itself
// whenever it creates the X window (leaving minimise on), so this goes after
// every show(). FLTK's own size_range(w, h, w, h) already gives the fixed
// WM_NORMAL_HINTS.
void AllowOnlyMoveAndClose(Fl_Window& shown);
