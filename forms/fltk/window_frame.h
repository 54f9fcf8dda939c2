// Where the FLTK backend puts its top-level windows, and what it tells the X
// window manager about their frames that FLTK 1.3 has no call for.
#pragma once

class Fl_Window;

// Moves the window, not yet shown, to the middle of the first screen.
void CenterOnScreen(Fl_Window& window);

// Asks for a frame that can be moved and closed, and has no minimise or
// maximise box, through _MOTIF_WM_HINTS. FLTK writes that property itself
// whenever it creates the X window (leaving minimise on), so this goes after
// every show(). FLTK's own size_range(w, h, w, h) already gives the fixed
// WM_NORMAL_HINTS.
void AllowOnlyMoveAndClose(Fl_Window& shown);
