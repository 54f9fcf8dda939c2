// The seam between the portable component layer and a platform's windows.
// Each platform implements these interfaces in a folder of its own, and the
// build links exactly one of them; nothing of the platform shows here.
//
// What every backend promises:
// - The form is a top-level window whose client area has exactly the design's
//   size; a dialog frame cannot be resized and has a close box but no minimise
//   or maximise box; a centred form is centred on the screen when shown.
// - Controls sit at their design's position and size in the client area, in
//   the form's font, and are created in tab order: keyboard focus moves
//   through the enabled buttons in creation order (Tab, Shift+Tab), and Space
//   clicks the focused button. The keyboard starts on the first enabled
//   button when the form is shown, and again when the layer asks
//   (SelectFirst); a focused button that is disabled hands the focus on to
//   the next enabled one. No button is a default or cancel button, so
//   Enter (the keypad's as the main one) and Escape do nothing of their own.
// - Callbacks (clicked, close requested, activated, posted) run on the
//   interface thread; the layer catches whatever they throw. A form is activated
//   whenever its window becomes the active one, the window that has the
//   keyboard: shown so, or come back to from another window.
// - Input that the window system queued while a handler ran can be dropped
//   before any control sees it (DropQueuedInput).
// - A backend may draw at the desktop's scale: every measure and font height
//   of a design times it, the sizes above included.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

struct FontDesign {
    std::string Name; // preferred face; the backend falls back to its sans
    int Height = -11; // negative: character height in pixels, without leading
    bool operator==(const FontDesign&) const = default;
};

enum class TextAlignment { Left, Center, Right };

// A picture in XPM form: the strings of an XPM file's array, header first.
struct IconDesign {
    const char* const* Xpm = nullptr; // nullptr: the platform's own default
};

// What the platform shows of the program as a whole.
struct ApplicationDesign {
    std::string Title; // names the program to the desktop, as its taskbar entry
    IconDesign Icon;   // the program's icon; each backend's checklist says where it takes it from
};

struct FormDesign {
    std::string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    bool DialogFrame = false;    // fixed size, close box only
    bool CenterOnScreen = false; // placed when first shown
    FontDesign Font;
    bool operator==(const FormDesign&) const = default;
};

struct ControlDesign {
    std::string Caption;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Enabled = true;
    TextAlignment Alignment = TextAlignment::Left; // labels
    FontDesign Font;
    bool operator==(const ControlDesign&) const = default;
};

class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

// What a form's window tells the layer.
struct FormEvents {
    std::function<void()> CloseRequested; // the user closes the window (its close box)
    std::function<void()> Activated;      // the window has become the active one
};

class FormPeer {
public:
    virtual ~FormPeer() = default;
    virtual std::unique_ptr<ControlPeer> CreateButton(const ControlDesign& design,
                                                      std::function<void()> clicked) = 0;
    virtual std::unique_ptr<ControlPeer> CreateLabel(const ControlDesign& design) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Places the window if its design asks for it, and puts it on the screen.
    virtual void Show() = 0;
    // Takes the window off the screen at once, even where the program then
    // waits a while before the loop runs again.
    virtual void Hide() = 0;
    // Gives the keyboard to the first enabled button, as at Show; while the
    // form is not the active window, to have when it is next.
    virtual void SelectFirst() = 0;
    // Runs call on the interface thread, from the loop (or a modal box's),
    // once it has handled what came before. Any thread may post while the
    // peer lives; what is still waiting when it goes is dropped.
    virtual void Post(std::function<void()> call) = 0;
};

// Raised by Initialize when the platform cannot be reached at all (on X11:
// no display), so that no error box can be shown either.
class PlatformUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Connects to the platform, and gives it the program's title and icon.
    virtual void Initialize(const ApplicationDesign& application) = 0;
    virtual std::unique_ptr<FormPeer> CreateForm(const FormDesign& design, FormEvents events) = 0;
    // Dispatches events until Quit is called.
    virtual void RunMessageLoop() = 0;
    virtual void Quit() = 0;
    // Drops the mouse clicks and the keys that the window system holds for
    // the program and that no control has seen yet; every other event stays
    // queued. A handler that takes long calls it last, so that what the user
    // did meanwhile, aimed at the controls as they were, does not act on them
    // as the handler left them.
    virtual void DropQueuedInput() = 0;
    // A modal box with the stop icon and one OK button.
    virtual void ShowErrorBox(const std::string& title, const std::string& text) = 0;
};

// The backend this build was made for.
std::unique_ptr<Backend> CreatePlatformBackend();
