// The FLTK 1.3 backend: the component layer's forms as FLTK windows, on
// Linux and other X11 systems. What it supports:
//
// - the program: every window has the application title as its class and
//   the application's icon, the XPM picture it is given, as its icon in
//   the sizes of the Windows program's (none when it is given none); no
//   display is PlatformUnavailable; FLTK's gtk+ scheme, on the light grey
//   face of today's Windows dialogs;
// - the desktop's scale (Xft.dpi against 96 dpi, from 1 to 4): every form
//   made and every error box shown has its design's measures and font
//   heights times the scale, to the nearest pixel;
// - forms: an FLTK double-buffered window whose client area has the
//   design's size, with a dialog frame (fixed by size_range(w, h, w, h), for
//   which FLTK writes the fixed WM_NORMAL_HINTS, of the dialog window type,
//   and asking through _MOTIF_WM_HINTS for a close box and no minimise or
//   maximise box) or a sizeable one; a centred form is centred on the first
//   screen whenever it is shown; nothing is drawn before Show;
// - controls: Fl_Button push buttons (never a default button) and flat-box
//   labels (left, centred, right, from the top, clipped) at their designed
//   places, enabled and disabled; text is plain (no FLTK symbols), in the
//   designed face where it is installed, else FLTK's sans, at the design's
//   character height;
// - the keyboard: Tab and Shift+Tab move through the enabled buttons in
//   creation order, Space clicks the focused one, Enter and Escape do
//   nothing; the keyboard starts on the first enabled button, and goes back
//   to it when the layer asks (SelectFirst), once the form is active; a
//   focused button that is disabled hands the focus on;
// - the close box asks the layer, which decides whether the form goes;
// - calls posted to a form from other threads, through FLTK's wake-up, for
//   which the interface thread holds FLTK's lock, as FLTK asks;
// - a form is activated whenever the display gives its window the keyboard
//   focus (FocusIn, through FLTK's event dispatch);
// - dropping queued input: the mouse button and key events that Xlib holds
//   after a round trip to the display;
// - the error box: a modal dialog window with a stop icon drawn here, the
//   message and OK.
// - assistive technology: the forms and their controls on the desktop's
//   accessibility bus, through ATK and the AT-SPI bridge, loaded at run time
//   once a form is mapped and only where assistive technology is on
//   (accessibility.h); the error box is not among them.
#include "backend.h"

#include "accessibility.h"
#include "desktop_scale.h"
#include "error_box.h"
#include "form_peer.h"
#include "text_style.h"
#include "window_frame.h"
#include "window_icon.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace {

// What Windows shows message boxes in.
const FontDesign kMessageFont{"MS Sans Serif", -11};

// FLTK ends the program when it cannot open the display; here it says so
// by an exception instead, thrown through FLTK's own open of the display so
// that FLTK sets the display up exactly as it always does.
[[noreturn]] void DisplayUnavailable(const char* /*format*/, ...) {
    const char* name = XDisplayName(nullptr);
    throw PlatformUnavailable(name == nullptr || *name == '\0'
                                  ? std::string("no display to open: DISPLAY is not set")
                                  : "cannot open display " + std::string(name));
}

// A mouse button or a key pressed or released. Pointer motion stays: it
// clicks nothing, and FLTK follows it to know which control is under the mouse.
Bool IsUserInput(Display* /*display*/, XEvent* event, XPointer /*unused*/) {
    switch (event->type) {
    case ButtonPress:
    case ButtonRelease:
    case KeyPress:
    case KeyRelease:
        return True;
    default:
        return False;
    }
}

// Fl::awake wakes the loop only once FLTK's lock has been taken, which
// makes the pipe it writes to. The interface thread takes it once and keeps
// it, as FLTK asks; FLTK lets go of it only while its loop waits. No other
// thread calls FLTK but to wake it.
void TakeFltkLock() {
    static const bool taken = [] {
        Fl::lock();
        return true;
    }();
    static_cast<void>(taken);
}

void OpenDisplay() {
    if (fl_display != nullptr) {
        return;
    }
    const auto fatal = Fl::fatal;
    Fl::fatal = DisplayUnavailable;
    try {
        fl_open_display();
    } catch (...) {
        Fl::fatal = fatal;
        throw;
    }
    Fl::fatal = fatal;
}

class FltkBackend : public Backend {
public:
    FltkBackend() = default;
    // The forms have gone; assistive technology's session ends with them.
    ~FltkBackend() override { EndAccessibility(); }
    FltkBackend(const FltkBackend&) = delete;
    FltkBackend& operator=(const FltkBackend&) = delete;

    void Initialize(const ApplicationDesign& application) override {
        OpenDisplay();
        PrepareFrameHints();
        Fl_Window::default_xclass(application.Title.c_str());
        NameAccessibleApplication(application.Title);
        SetWindowIcon(application.Icon.Xpm);
        // Of FLTK's own looks, the nearest to today's desktop themes: nearly
        // flat buttons with a thin, rounded edge. A scheme changes how boxes
        // are drawn, never their sizes or places.
        Fl::scheme("gtk+");
        // The face that Windows gives dialogs and buttons (COLOR_BTNFACE)
        // from Vista on, and so the Windows program's own: FLTK's gray ramp,
        // whose FL_GRAY every window, label and button is drawn in, turned
        // to it.
        Fl::background(240, 240, 240);
        RegisterPlainTextLabel();
        Fl::event_dispatch(FltkFormPeer::DispatchEvent);
        TakeFltkLock();
    }

    std::unique_ptr<FormPeer> CreateForm(const FormDesign& design, FormEvents events) override {
        return std::make_unique<FltkFormPeer>(design, std::move(events));
    }

    void RunMessageLoop() override {
        while (!quit_) {
            Fl::wait();
        }
        quit_ = false;
    }

    // Called from a handler, inside Fl::wait, which returns once the handler has.
    void Quit() override { quit_ = true; }

    void DropQueuedInput() override {
        if (fl_display == nullptr) {
            return;
        }
        // After a round trip, everything the display has sent so far is in
        // Xlib's queue, which FLTK reads from one event at a time.
        XSync(fl_display, False);
        XEvent event;
        while (XCheckIfEvent(fl_display, &event, IsUserInput, nullptr) == True) {
        }
    }

    void ShowErrorBox(const std::string& title, const std::string& text) override {
        const double scale = DesktopScale();
        RunErrorBox(title, text, StyleOf(Scaled(kMessageFont, scale)), scale);
    }

private:
    bool quit_ = false;
};

} // namespace

std::unique_ptr<Backend> CreatePlatformBackend() { return std::make_unique<FltkBackend>(); }
