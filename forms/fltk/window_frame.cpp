/*
 * Centres windows on the screen and writes the two X properties that tell a window manager which
 * frame a window gets. The atoms that name them are looked up together and kept in one static for
 * the whole process, which AllowOnlyMoveAndClose fills itself if nobody did so earlier.
 */
#include "window_frame.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>

namespace {

// The layout of _MOTIF_WM_HINTS, from Motif's MwmUtil.h.
constexpr long kHintsFunctions = 1L << 0;
constexpr long kHintsDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kFunctionClose = 1L << 5;
constexpr long kDecorationBorder = 1L << 1;
constexpr long kDecorationTitle = 1L << 3;
constexpr long kDecorationMenu = 1L << 4;

struct FrameAtoms {
    Atom MotifHints = None;
    Atom WindowType = None;
    Atom DialogType = None;
};

FrameAtoms& Atoms() {
    static FrameAtoms atoms;
    return atoms;
}

} // namespace

void CenterOnScreen(Fl_Window& window) {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_xywh(x, y, w, h, 0);
    // The screen's own origin is added because it need not be 0,0. On a 1920-pixel-wide screen at
    // x 0, a window 304 wide goes to x 808.
    window.position(x + (w - window.w()) / 2, y + (h - window.h()) / 2);
}

void PrepareFrameHints() {
    FrameAtoms& atoms = Atoms();
    // The three atoms are filled together, so testing one of them is enough.
    if (atoms.MotifHints != None) {
        return;
    }
    // Xlib takes names that are not const.
    char motifHints[] = "_MOTIF_WM_HINTS";
    char windowType[] = "_NET_WM_WINDOW_TYPE";
    char dialogType[] = "_NET_WM_WINDOW_TYPE_DIALOG";
    char* names[] = {motifHints, windowType, dialogType};
    Atom found[3] = {};
    // One round trip for the three.
    XInternAtoms(fl_display, names, 3, False, found);
    atoms = {found[0], found[1], found[2]};
}

void AllowOnlyMoveAndClose(Fl_Window& shown) {
    const Window window = fl_xid(&shown);
    // Without an X window there is nothing to hang the properties on.
    if (window == 0) {
        return;
    }
    PrepareFrameHints();
    const FrameAtoms& atoms = Atoms();
    // The first item flags which of the others count; input mode and status are not flagged and
    // stay 0.
    long hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove | kFunctionClose,
                     kDecorationBorder | kDecorationTitle | kDecorationMenu, 0, 0};
    XChangeProperty(fl_display, window, atoms.MotifHints, atoms.MotifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    // Xlib takes 32-bit items as longs, as an Atom is.
    long type = static_cast<long>(atoms.DialogType);
    XChangeProperty(fl_display, window, atoms.WindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    XFlush(fl_display);
}
