#include "window_frame.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace {

// The layout of _MOTIF_WM_HINTS, from Motif's MwmUtil.h.
constexpr long kHintsFunctions = 1L << 0;
constexpr long kHintsDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kFunctionClose = 1L << 5;
constexpr long kDecorationBorder = 1L << 1;
constexpr long kDecorationTitle = 1L << 3;
constexpr long kDecorationMenu = 1L << 4;

} // namespace

void CenterOnScreen(Fl_Window& window) {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_xywh(x, y, w, h, 0);
    window.position(x + (w - window.w()) / 2, y + (h - window.h()) / 2);
}

void AllowOnlyMoveAndClose(Fl_Window& shown) {
    const Window window = fl_xid(&shown);
    if (window == 0) {
        return;
    }
    const Atom hintsAtom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    long hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove | kFunctionClose,
                     kDecorationBorder | kDecorationTitle | kDecorationMenu, 0, 0};
    XChangeProperty(fl_display, window, hintsAtom, hintsAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(fl_display);
}
