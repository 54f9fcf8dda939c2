// The forms as assistive technology reads them on the desktop's
// accessibility bus (AT-SPI): each form's window, its labels and its push
// buttons as ATK objects, handed to the AT-SPI bridge (at-spi2-atk). What it
// supports:
//
// - the application, named by the program's title as its windows' class
//   (the title capitalised, as FLTK writes WM_CLASS), with FLTK's name and
//   version as its toolkit's; each shown form a window, role dialog for a
//   dialog frame and frame otherwise, named by its caption, active while it
//   has the keyboard;
// - the controls in the window's order, each named by its caption, with its
//   extents on the screen in the pixels the form is drawn in: a label (role
//   label) with its caption as its text, at an offset by character, word,
//   sentence and line, with each character's and each range's extents as
//   drawn; and push buttons (enabled and sensitive exactly when enabled,
//   focusable, focused when they have the keyboard, with the action "click",
//   which acts as a mouse click does) with no text of their own, as a GTK
//   button has none: a screen reader asked to read the window reads the
//   focused object's text where it has one, and the whole window where not;
// - events, told by the peer where each change happens: focus (each move,
//   Tab's included), a caption's name and text, a button's enabled and
//   sensitive states, a window's activation; at the bridge's start, the
//   active window's activation and its focus, as a toolkit tells them once
//   it is on the bus;
// - a label's new caption, while its form is on the screen, is shown for
//   a moment as an object of role notification of its window, enabled and
//   sensitive, where the label is on the screen, which screen readers speak
//   without the focus moving; it goes at the next key or click;
// - keys: every key pressed or released in the program goes first to the
//   bridge's key listeners, and one that a listener consumes goes no further.
//
// It starts only when assistive technology is on (accessibility_bus.h), and
// only after a form's window is first mapped, so that it never delays the
// first picture; until then, and where it stays off, nothing of ATK, GLib or
// the bridge is loaded (accessibility_libraries.h), and where they are
// missing the forms work as ever, unseen by assistive technology. While it
// runs, the program-wide part is one object (accessibility_session.h),
// which ends when assistive technology turns off, the program leaving the
// bus until it turns on again, or when the program ends. What an object
// shows is always read from its widget; FLTK's loop runs GLib's main context
// (glib_pump.h), so a slow bus never holds the forms.
#pragma once

#include <string>
#include <vector>

class Fl_Widget;
class Fl_Window;
class AccessibleWindow;
struct _AtkObject; // NOLINT(bugprone-reserved-identifier): ATK names it so

// The accessible object of a form's control, owned by its peer: made with
// the peer's widget and gone before it, so it never outlives what it reads;
// the bridge may hold its ATK object for longer, which then answers as
// defunct.
class AccessibleControl {
public:
    enum class Role { Label, PushButton };

    // The child of its form's window, after its elder siblings.
    AccessibleControl(Role role, Fl_Widget& control, AccessibleWindow& window);
    ~AccessibleControl();
    AccessibleControl(const AccessibleControl&) = delete;
    AccessibleControl& operator=(const AccessibleControl&) = delete;

    // What the peer changed, told as it happens.
    void CaptionChanged(const std::string& old);
    void EnabledChanged();
    void FocusChanged(bool focused);

    // What its ATK object reads.
    Fl_Widget& Widget() const { return widget_; }
    bool Focused() const { return focused_; }
    // nullptr once the window has gone.
    AccessibleWindow* Window() const { return window_; }
    // nullptr while no session runs.
    _AtkObject* Atk() const { return object_; }

    // The session's part: its ATK object made as the session starts, or as
    // the control is made while one runs, and let go as it ends.
    void MakeAtkObject();
    void ReleaseAtkObject();
    // The window goes first.
    void Orphan() { window_ = nullptr; }

private:
    Role role_;
    Fl_Widget& widget_;
    AccessibleWindow* window_;
    _AtkObject* object_ = nullptr;
    bool focused_ = false;
};

// The accessible object of a form's window, owned by its peer, with the
// notification that tells a label's new caption.
class AccessibleWindow {
public:
    enum class Role { Frame, Dialog };

    // The application's child once it is shown.
    AccessibleWindow(Role role, Fl_Window& window);
    ~AccessibleWindow();
    AccessibleWindow(const AccessibleWindow&) = delete;
    AccessibleWindow& operator=(const AccessibleWindow&) = delete;

    // What the peer changed, told as it happens: the caption; on the way to
    // the screen; the window mapped; the display has given the window the
    // keyboard, or taken it away.
    void CaptionChanged(const std::string& old);
    void Shown();
    void Mapped();
    void ActiveChanged(bool active);

    // What its ATK objects read.
    Fl_Window& Widget() const { return window_; }
    bool Active() const { return active_; }
    const std::vector<AccessibleControl*>& Controls() const { return controls_; }
    _AtkObject* Atk() const { return object_; }
    bool NoticeShown() const { return noticeShown_; }
    const std::string& Notice() const { return notice_; }
    // The label whose caption the notice tells; nullptr once it has gone.
    const AccessibleControl* NoticeSource() const { return noticeSource_; }
    _AtkObject* NotificationAtk() const { return notification_; }

    // The controls' part.
    void Add(AccessibleControl& control);
    void Remove(const AccessibleControl& control);
    // A label's new caption while the window is on the screen.
    void Notify(const std::string& caption, const AccessibleControl& source);
    // The user pressed a key or clicked: the notice goes.
    void HideNotice();

    // The session's part, as for a control: with its controls'.
    void MakeAtkObjects();
    void ReleaseAtkObjects();

private:
    bool OnScreen() const;

    Role role_;
    Fl_Window& window_;
    std::vector<AccessibleControl*> controls_;
    _AtkObject* object_ = nullptr;
    bool listed_ = false; // the application's child
    bool active_ = false;
    _AtkObject* notification_ = nullptr; // once a caption has changed on the screen
    std::string notice_;
    const AccessibleControl* noticeSource_ = nullptr;
    bool noticeShown_ = false;
};

// The name the application goes by; loads nothing.
void NameAccessibleApplication(const std::string& name);
const std::string& AccessibleApplicationName();
// The application's children: its forms once shown, in that order.
const std::vector<AccessibleWindow*>& AccessibleForms();
// Whether the key event FLTK is dispatching (FL_KEYDOWN or FL_KEYUP, from
// the display's own event) has been consumed by assistive technology.
bool AccessibleKeyConsumed(int event);
// The user pressed a key or clicked: what was shown for a moment goes.
void AccessibleInput();
// The program ends: the session, if one runs, ends with it.
void EndAccessibility();
