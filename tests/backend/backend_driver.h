// What the backend suites see of a backend's windows and do to them: the
// window system's view of a form (its frame, place, controls and focus), and
// a user at the screen who clicks, presses keys and closes. Each backend's
// test folder defines it over its platform, and the build links the one the
// suites run on, so that one suite says what every backend must do.
//
// A user's input is queued as the window system would queue it, and handled
// once the backend's loop runs: by Settle, or by a loop the test runs. Clicks
// and keys are input that the backend may drop (DropQueuedInput); the close
// box and a window's activation are not.
#pragma once

#include "backend.h"
#include "icon_picture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A top-level window as the driver knows it; nullptr for none.
using WindowHandle = const void*;

enum class ControlKind { Label, Button, DefaultButton, Other };

struct ControlSeen {
    ControlKind Kind = ControlKind::Other;
    std::string Caption; // UTF-8
    int Left = 0;        // in the client area
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Enabled = false;
    TextAlignment Alignment = TextAlignment::Left; // labels
    FontDesign Font;                               // the face asked for, and the height as designed
};

struct FrameSeen {
    int ClientWidth = 0;
    int ClientHeight = 0;
    bool Resizable = false;
    bool CloseBox = false;
    bool MinimiseBox = false;
    bool MaximiseBox = false;
    bool DialogWindow = false; // a dialog to the window system
};

struct ScreenArea {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Where the keyboard's keys go, besides a control's index.
inline constexpr int kFormItself = -1; // the form, none of its controls
inline constexpr int kElsewhere = -2;  // nothing of the form

struct ErrorBoxSeen {
    bool Shown = false;
    std::string Caption;
    std::string Text;
    std::vector<std::string> Buttons;
    bool StopIcon = false;
    WindowHandle Owner = nullptr;
    bool OwnerBlocked = false; // while it is shown, the owner takes no input
};

// A control as assistive technology reads it, in the platform's own terms.
struct AccessibleSeen {
    std::string Name; // UTF-8
    bool Unavailable = false;
    bool Focused = false;
};

// What the desktop shows of the program a form belongs to, as its taskbar.
struct ProgramSeen {
    std::string Title;
    IconPicture Icon;
};

// KeypadEnter: the numeric keypad's Enter.
enum class Key { Tab, Space, Enter, Escape, KeypadEnter };

// What a backend may not offer a test at all; each reason says why.
enum class Ability {
    Screen,             // windows placed on a screen
    Keyboard,           // a keyboard and its focus
    ErrorBoxLook,       // an error box to look at
    Text,               // text drawn in a font, to measure
    AssistiveTechnology // the controls as a screen reader reads them, from the test itself
};

// How wide a control's caption is drawn, and the room it has across.
struct CaptionExtent {
    int Text = 0; // the caption's width in the control's font as drawn
    int Room = 0; // the width within the control's frame that text is drawn in
};

class BackendDriver {
public:
    virtual ~BackendDriver() = default;

    // A new backend, the one this drives from then on; made before
    // anything else is asked.
    virtual std::unique_ptr<Backend> MakeBackend() = 0;
    // Why this backend cannot offer what is asked; "" when it can.
    virtual std::string Lacks(Ability ability) const = 0;

    // Lets the backend handle everything queued so far.
    virtual void Settle() = 0;
    // Runs step from inside the next event loop that runs.
    virtual void WhenInLoop(std::function<void()> step) = 0;
    // Runs run, which runs the backend's loop, ending that loop after a bound
    // of seconds; false when the bound ended it.
    virtual bool RunBounded(const std::function<void()>& run, double seconds) = 0;

    // The form on the screen under that caption.
    virtual WindowHandle FindShown(const std::string& caption) = 0;
    virtual FrameSeen Frame(WindowHandle window) = 0;
    // The whole window, its frame included, on the screen; and the area of
    // the screen that windows are centred on.
    virtual ScreenArea Placement(WindowHandle window) = 0;
    virtual ScreenArea WorkArea() = 0;
    // The controls in tab order.
    virtual std::vector<ControlSeen> Controls(WindowHandle window) = 0;
    // The face a control shows where its designed one is missing; "" when
    // the backend shows every control in its designed face.
    virtual std::string FallbackFace() const = 0;
    // Whether a control shows in the designed font: its height, in its face
    // or, where the backend has one, in the fallback face.
    bool ShowsFont(const ControlSeen& control, const FontDesign& designed) const {
        const std::string fallback = FallbackFace();
        return control.Font.Height == designed.Height &&
               (control.Font.Name == designed.Name ||
                (!fallback.empty() && control.Font.Name == fallback));
    }
    // A control's caption as it is drawn, by its index.
    virtual CaptionExtent Extent(WindowHandle window, int control) = 0;
    // The index of the control the keys go to, kFormItself or kElsewhere.
    virtual int Focus(WindowHandle window) = 0;
    virtual ProgramSeen Program(WindowHandle window) = 0;
    // The controls in tab order, as assistive technology reads them.
    virtual std::vector<AccessibleSeen> Accessible(WindowHandle window) = 0;

    // A left click at the middle of a control, by its index.
    virtual void Click(WindowHandle window, int control) = 0;
    // A key at the form, pressed and released, with Shift held when asked.
    virtual void Press(WindowHandle window, Key key, bool shift = false) = 0;
    // What the window's close box sends.
    virtual void RequestClose(WindowHandle window) = 0;
    // The user turns to the window: it becomes the active one, which has
    // the keyboard.
    virtual void Activate(WindowHandle window) = 0;

    // Runs raise, then lets the backend handle what it queued; an error box
    // that either brings up is looked at from inside its own loop and
    // dismissed with its first button. Shown is false when none came.
    virtual ErrorBoxSeen SeeErrorBox(const std::function<void()>& raise) = 0;
};

// The driver of the backend this test program is built with.
std::unique_ptr<BackendDriver> CreateBackendDriver();

// Skips the running test, with the driver's reason, when its backend lacks
// the ability.
#define SKIP_UNLESS_ABLE(driver, ability)                                                          \
    if (const std::string lacking = (driver).Lacks(ability); !lacking.empty())                     \
    GTEST_SKIP() << lacking
