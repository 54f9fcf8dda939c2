/*
 * Drives FLTK windows on the test display over two kinds of X connection: FLTK's own, fl_display,
 * and one that each TestUser opens for itself. Input leaves on the user's connection and Sync
 * waits until the server has processed it, but the program reacts only once Settle, PumpUntil or
 * another FLTK loop runs. Queries ask the server, not FLTK, for geometry, properties and pixels.
 * UseTestDisplay has to come before either connection is opened, since XOpenDisplay(nullptr) reads
 * DISPLAY. DesktopDpi borrows a user's connection until it is destroyed, so that user must outlive
 * it.
 */
#include "test_display.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// Counts in double, so a limit such as 0.25 keeps its fraction; added to a time point, it still
// compares with Clock::now().
std::chrono::duration<double> Seconds(double seconds) {
    return std::chrono::duration<double>(seconds);
}

// Lives on the heap because its timeout fires after WhenInLoop has returned. RunLoopStep owns it
// and deletes it when the step succeeds or its time is up.
struct LoopStep {
    std::function<bool()> step;
    Clock::time_point deadline;
};

void RunLoopStep(void* data) {
    auto* pending = static_cast<LoopStep*>(data);
    if (pending->step()) {
        delete pending;
        return;
    }
    // Looked at only after the step has failed, so a step that first gets to run past its deadline
    // still has one try.
    if (Clock::now() > pending->deadline) {
        delete pending;
        ADD_FAILURE() << "a step inside the event loop never came to pass";
        // A modal box's loop goes on while the box is shown; without hiding it the test would hang
        // there after the failure.
        if (Fl::modal() != nullptr) {
            Fl::modal()->hide();
        }
        return;
    }
    // An FLTK timeout fires once, so each failed try has to ask for the next; pending stays alive
    // for it.
    Fl::repeat_timeout(0.02, RunLoopStep, pending);
}

} // namespace

std::vector<IconPicture> IconsOfProperty(const std::vector<long>& netWmIcon) {
    std::vector<IconPicture> icons;
    // A header needs two items, so a lone last one is ignored. For example {2, 1, a, b, 1, 1, c}
    // gives a 2x1 icon of a and b, then a 1x1 icon of c. An icon cut short by the end of the list
    // keeps the pixels it has.
    for (std::size_t at = 0; at + 2 <= netWmIcon.size();) {
        IconPicture icon;
        icon.Width = static_cast<int>(netWmIcon[at]);
        icon.Height = static_cast<int>(netWmIcon[at + 1]);
        at += 2;
        const std::size_t count = static_cast<std::size_t>(icon.Width) * icon.Height;
        for (std::size_t i = 0; i < count && at < netWmIcon.size(); ++i, ++at) {
            // The mask drops the widened sign: opaque 0xFF102030 arrives as a negative long where
            // long has 64 bits, becomes 0xFF102030 again, and is stored as 0x102030.
            const auto pixel = static_cast<std::uint32_t>(netWmIcon[at] & 0xFFFFFFFFL);
            const std::uint32_t alpha = pixel >> 24;
            icon.Pixels.push_back(alpha == 0      ? kClearPixel
                                  : alpha == 0xFF ? pixel & 0xFFFFFF
                                                  : pixel);
        }
        icons.push_back(std::move(icon));
    }
    return icons;
}

std::string UseTestDisplay() {
    std::ifstream file(VANTREL_TEST_DISPLAY_FILE);
    std::string display;
    if (!std::getline(file, display) || display.empty()) {
        return "no test display: run the GUI tests through ctest, which starts one";
    }
    setenv("DISPLAY", display.c_str(), 1);
    return "";
}

void Settle() {
    // A round trip brings in what the display has sent; handling it can
    // make FLTK ask for more (a redraw, a focus change), hence a few rounds.
    for (int round = 0; round < 3; ++round) {
        // False leaves the events that arrive in the queue for Fl::check; True would discard them.
        XSync(fl_display, False);
        Fl::check();
    }
}

// done() is asked before the clock and before any event is handled, so a condition that already
// holds returns at once, even with seconds at 0.
bool PumpUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + Seconds(seconds);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        // The short limit lets done() be asked again even when no event comes.
        Fl::wait(0.02);
    }
    return true;
}

// Returns before step has run, so whatever step refers to must live until a loop has finished with
// it. The five seconds count from this call, not from the loop's start.
void WhenInLoop(std::function<bool()> step) {
    Fl::add_timeout(0.0, RunLoopStep,
                    new LoopStep{std::move(step), Clock::now() + std::chrono::seconds(5)});
}

TestUser::TestUser() : display_(XOpenDisplay(nullptr)) {
    // After a throw here the destructor does not run, so it and the other methods can take
    // display_ as not null.
    if (display_ == nullptr) {
        throw std::runtime_error("the test user cannot open the display");
    }
}

TestUser::~TestUser() { XCloseDisplay(display_); }

// FLTK gives x() and y() relative to the enclosing window, not the group, so they suit MoveInto
// directly. The control must be inside a window; one at x 10 and 30 wide is pointed at x 25.
void TestUser::MoveOnto(const Fl_Widget& control) {
    MoveInto(*control.window(), control.x() + control.w() / 2, control.y() + control.h() / 2);
}

void TestUser::MoveInto(const Fl_Window& window, int x, int y) {
    const ScreenRect placement = Placement(window);
    // XTest wants screen coordinates: point (10, 5) of a window placed at (100, 50) becomes (110,
    // 55).
    XTestFakeMotionEvent(display_, -1, placement.Left + x, placement.Top + y, CurrentTime);
    Sync();
}

void TestUser::Click(const Fl_Widget& control) {
    MoveOnto(control);
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    Sync();
}

void TestUser::Press(const char* key, bool shift) {
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(key));
    const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    // Keycode 0 means no such key. The assertion leaves only this method, before any key is down;
    // the calling test goes on.
    ASSERT_NE(code, 0) << "the display has no key " << key;
    if (shift) {
        XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
    }
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    // Without this release Shift would stay down on the display and alter later keys.
    if (shift) {
        XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
    }
    Sync();
}

void TestUser::RequestClose(const Fl_Window& window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = fl_xid(&window);
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // which is how it gets from this connection to FLTK's.
    XSendEvent(display_, fl_xid(&window), False, NoEventMask, &event);
    Sync();
}

void TestUser::Focus(const Fl_Window& window) {
    XSetInputFocus(display_, fl_xid(&window), RevertToParent, CurrentTime);
    Sync();
}

ScreenRect TestUser::Screen() const {
    const int screen = DefaultScreen(display_);
    return {0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

ScreenRect TestUser::Placement(const Fl_Window& window) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, fl_xid(&window), &attributes);
    int left = 0, top = 0;
    Window child = 0;
    // The attributes' own x and y are relative to the parent window, which need not be the root,
    // so the client area's origin is translated.
    XTranslateCoordinates(display_, fl_xid(&window), DefaultRootWindow(display_), 0, 0, &left, &top,
                          &child);
    return {left, top, attributes.width, attributes.height};
}

SizeHints TestUser::NormalHints(const Fl_Window& window) const {
    XSizeHints hints{};
    long supplied = 0;
    // A window without these hints leaves the zeroes; otherwise Flags tells which of the sizes
    // were set.
    XGetWMNormalHints(display_, fl_xid(&window), &hints, &supplied);
    return {hints.flags, hints.min_width, hints.min_height, hints.max_width, hints.max_height};
}

std::vector<long> TestUser::Property(const Fl_Window& window, const char* name) const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    // A missing property has format 0 and so gives an empty list, as does one of 8-bit or 16-bit
    // items.
    if (XGetWindowProperty(display_, fl_xid(&window), XInternAtom(display_, name, False), 0,
                           1L << 20, False, AnyPropertyType, &type, &format, &count, &remaining,
                           &data) == Success &&
        format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

std::string TestUser::AtomName(long atom) const {
    char* name = XGetAtomName(display_, static_cast<Atom>(atom));
    if (name == nullptr) {
        return "";
    }
    std::string text = name;
    XFree(name);
    return text;
}

std::string TestUser::ClassName(const Fl_Window& window) const {
    XClassHint hint{};
    std::string name;
    // Xlib allocates both strings, so both are freed though only the instance name is wanted.
    // Without WM_CLASS the result is "".
    if (XGetClassHint(display_, fl_xid(&window), &hint) != 0) {
        name = hint.res_name;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return name;
}

unsigned long TestUser::ColourAt(const Fl_Window& window, int x, int y) const {
    XImage* image = XGetImage(display_, fl_xid(&window), x, y, 1, 1, AllPlanes, ZPixmap);
    // A failed read gives 0, which is also the value of black.
    if (image == nullptr) {
        return 0;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // The test display is 24-bit TrueColor: a pixel is its colour.
    return pixel & 0xFFFFFF;
}

ScreenPicture TestUser::Capture(const Fl_Window& window, const ScreenRect& area) const {
    ScreenPicture picture;
    XImage* image =
        XGetImage(display_, fl_xid(&window), area.Left, area.Top, static_cast<unsigned>(area.Width),
                  static_cast<unsigned>(area.Height), AllPlanes, ZPixmap);
    // A failed read gives a picture of 0 by 0 with no colours, on which At must not be called.
    if (image == nullptr) {
        return picture;
    }
    picture.Width = area.Width;
    picture.Height = area.Height;
    for (int y = 0; y < area.Height; ++y) {
        for (int x = 0; x < area.Width; ++x) {
            picture.Colours.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return picture;
}

Fl_Window* TestUser::ShownWindowTitled(const std::string& title) const {
    // What FLTK has asked of the display but not yet sent counts too.
    XSync(fl_display, False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
    Fl_Window* found = nullptr;
    for (unsigned int i = 0; i < count && found == nullptr; ++i) {
        XWindowAttributes attributes{};
        XTextProperty name{};
        // The name is fetched last, so a window skipped here has no name to free. Unmapped windows
        // are passed over even when their title matches.
        if (XGetWindowAttributes(display_, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable || XGetWMName(display_, children[i], &name) == 0) {
            continue;
        }
        if (title == reinterpret_cast<const char*>(name.value)) {
            // fl_find gives null for a window of another program, and the search then goes on to
            // the next one.
            found = fl_find(children[i]);
        }
        XFree(name.value);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

void TestUser::Sync() const { XSync(display_, False); }

DesktopDpi::DesktopDpi(TestUser& user, const std::string& dpi) : user_(user) {
    Atom type = 0;
    int format = 0;
    unsigned long length = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(user_.display_, DefaultRootWindow(user_.display_), XA_RESOURCE_MANAGER,
                           0, 1L << 20, False, XA_STRING, &type, &format, &length, &remaining,
                           &data) == Success &&
        data != nullptr) {
        // Tells an empty property from none at all, so that the destructor knows whether to write
        // it back or delete it.
        hadResources_ = true;
        resources_.assign(reinterpret_cast<const char*>(data), length);
    }
    if (data != nullptr) {
        XFree(data);
    }
    // Merged: every other resource stays, an earlier Xft.dpi goes.
    std::istringstream lines(resources_);
    std::string merged;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Xft.dpi:", 0) != 0) {
            merged += line + "\n";
        }
    }
    merged += "Xft.dpi:\t" + dpi + "\n";
    Write(&merged);
}

// Puts back what this object found, so nested ones must end in reverse order of their making.
DesktopDpi::~DesktopDpi() { Write(hadResources_ ? &resources_ : nullptr); }

void DesktopDpi::Write(const std::string* resources) {
    const Window root = DefaultRootWindow(user_.display_);
    if (resources == nullptr) {
        XDeleteProperty(user_.display_, root, XA_RESOURCE_MANAGER);
    } else {
        XChangeProperty(user_.display_, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources->data()),
                        static_cast<int>(resources->size()));
    }
    // The property must be on the server before FLTK, on its other connection, reads it.
    user_.Sync();
}
