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
// - the controls in the window's order: a label (role label, its name and
//   text its caption) and push buttons (named by their caption, enabled and
//   sensitive exactly when enabled, focusable, focused when they have the
//   keyboard, with the action "click", which acts as a mouse click does);
//   each with its extents on the screen, in the pixels the form is drawn in;
// - events: focus (each move, Tab's included), a label's name and text, a
//   button's enabled and sensitive states, a window's activation.
//
// It starts only when assistive technology is on (accessibility_bus.h), and
// only after a form's window is first mapped, so that it never delays the
// first picture; until then, and where it stays off, nothing of ATK, GLib or
// the bridge is loaded. All of them are loaded at run time: where they are
// missing, the forms work as ever, unseen by assistive technology. The state
// read is always the widgets' own; FLTK's loop runs GLib's main context,
// waiting on GLib's own descriptors, so a slow bus never holds the forms.
#pragma once

#include <string>

class Fl_Window;

// The name the application goes by; loads nothing.
void NameAccessibleApplication(const std::string& name);
// A form's window is on its way to the screen, with its controls made.
void AccessibleFormShown(Fl_Window& window, bool dialog);
// Some window of the program has been mapped.
void AccessibleWindowMapped();
// The display has given a form's window the keyboard, or taken it away.
void AccessibleWindowFocus(Fl_Window& window, bool focused);
// A form's window is being deleted, its controls already gone.
void AccessibleFormGone(Fl_Window& window);
