// The GUI tests' side of the virtual display that CTest starts for them:
// connecting to it, letting FLTK handle what it sends, and a user who works
// at it through XTest, on a connection of their own, as a person at a real
// screen would, and who reads the windows as the window manager would.
#pragma once

#include "icon_picture.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class Fl_Widget;
class Fl_Window;
struct _XDisplay; // NOLINT(bugprone-reserved-identifier): the name Xlib gives Display

// The images of a window's _NET_WM_ICON, as TestDisplay::Property reads it:
// each its width, its height, then its 32-bit ARGB pixels, which Xlib widens
// with their sign. A pixel neither clear nor opaque is kept as it is.
std::vector<IconPicture> IconsOfProperty(const std::vector<long>& netWmIcon);

// Points DISPLAY at the test display, whatever the developer's DISPLAY is.
// Gives what went wrong, or "" when it is there.
std::string UseTestDisplay();

// Lets FLTK handle everything the display has sent it so far.
void Settle();
// Handles events until done() holds; false when it did not within seconds.
bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0);
// Runs step from inside whichever event loop runs next (the test's pumping,
// the program's, or a modal box's), every 20 ms until it returns true. After
// five seconds it gives up, fails the test, and closes any modal box.
void WhenInLoop(std::function<bool()> step);

struct ScreenRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The colours of a rectangle of a window, as 0xRRGGBB, row by row.
struct ScreenPicture {
    int Width = 0;
    int Height = 0;
    std::vector<unsigned long> Colours;

    unsigned long At(int x, int y) const {
        return Colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                       static_cast<std::size_t>(x)];
    }
};

struct SizeHints {
    long Flags = 0;
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;
    int MaxHeight = 0;
};

class TestUser {
public:
    TestUser();
    ~TestUser();
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    // The mouse: pointing at a control's centre, and clicking the left button there.
    void MoveOnto(const Fl_Widget& control);
    void MoveInto(const Fl_Window& window, int x, int y);
    void Click(const Fl_Widget& control);
    // A key by its X name ("Tab", "space"), with Shift held when asked.
    void Press(const char* key, bool shift = false);
    // What a window manager sends when the close box is clicked.
    void RequestClose(const Fl_Window& window);
    // Gives a window the keyboard focus, as a window manager does when the
    // user turns to it.
    void Focus(const Fl_Window& window);

    // What the display knows of a window.
    ScreenRect Screen() const;
    ScreenRect Placement(const Fl_Window& window) const; // client area, on the screen
    SizeHints NormalHints(const Fl_Window& window) const;
    std::vector<long> Property(const Fl_Window& window, const char* name) const; // 32-bit items
    std::string AtomName(long atom) const;
    std::string ClassName(const Fl_Window& window) const; // WM_CLASS's instance name
    // The colour the screen shows at a point of a window, as 0xRRGGBB.
    unsigned long ColourAt(const Fl_Window& window, int x, int y) const;
    ScreenPicture Capture(const Fl_Window& window, const ScreenRect& area) const; // in the window
    // This program's window that the screen shows under that title, if any.
    Fl_Window* ShownWindowTitled(const std::string& title) const;

private:
    friend class DesktopDpi;
    void Sync() const;

    _XDisplay* display_;
};

// The desktop's Xft.dpi resource set on the test display, as xrdb -merge
// sets it, for as long as this lives; then the resources are as they were,
// so that other tests see the display at 96 dpi.
class DesktopDpi {
public:
    DesktopDpi(TestUser& user, const std::string& dpi);
    ~DesktopDpi();
    DesktopDpi(const DesktopDpi&) = delete;
    DesktopDpi& operator=(const DesktopDpi&) = delete;

private:
    void Write(const std::string* resources); // nullptr: none at all

    TestUser& user_;
    bool hadResources_ = false;
    std::string resources_;
};
