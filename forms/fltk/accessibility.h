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
// missing the forms work as ever, unseen by assistive technology. What an
// object shows is always read from its widget; FLTK's loop runs GLib's main
// context (glib_pump.h), so a slow bus never holds the forms.
#pragma once

#include <string>
#include <vector>

class Fl_Widget;
class Fl_Window;
struct _AtkObject; // NOLINT(bugprone-reserved-identifier): ATK names it so

// The accessible object of one peer, owned by it: a form's window or one of
// its controls. It is made with the peer's widget and goes before it, so it
// never outlives what it reads; the bridge may hold its ATK object for
// longer, which then answers as defunct.
class AccessibleObject {
public:
    enum class Role { Frame, Dialog, Label, PushButton };

    // A form's window: the application's child once it is shown.
    AccessibleObject(Role role, Fl_Window& window);
    // A control: the child of its form's object, after its elder siblings.
    AccessibleObject(Role role, Fl_Widget& control, AccessibleObject& form);
    ~AccessibleObject();
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // What the peer changed, told as it happens.
    void CaptionChanged(const std::string& old);
    void EnabledChanged();
    void FocusChanged(bool focused);
    // Forms: on the way to the screen; the window mapped; the display has
    // given the window the keyboard, or taken it away.
    void Shown();
    void Mapped();
    void ActiveChanged(bool active);

private:
    friend struct AccessibleParts;
    friend void AccessibleInput();

    void MakeObjects();
    void Notify(const std::string& caption, Fl_Widget& source);
    void HideNotice();
    bool OnScreen() const;

    Role role_;
    Fl_Widget& widget_;
    AccessibleObject* parent_;
    std::vector<AccessibleObject*> children_;
    _AtkObject* object_ = nullptr; // once the bridge runs
    std::string name_;             // as last handed out, valid until read again
    bool listed_ = false;          // forms: the application's child
    bool focused_ = false;
    bool active_ = false;
    _AtkObject* notification_ = nullptr; // forms, once a caption has changed on the screen
    std::string notice_;                 // what the notification says
    Fl_Widget* noticeSource_ = nullptr;  // the label it tells of, while it is there
    bool noticeShown_ = false;
};

// The name the application goes by; loads nothing.
void NameAccessibleApplication(const std::string& name);
// Whether the key event FLTK is dispatching (FL_KEYDOWN or FL_KEYUP, from
// the display's own event) has been consumed by assistive technology.
bool AccessibleKeyConsumed(int event);
// The user pressed a key or clicked: what was shown for a moment goes.
void AccessibleInput();
