// The backend suites' driver over the FLTK backend, on the virtual display:
// a form is its FLTK window, seen as the window manager would see it (its
// size hints, Motif hints, window type, class and icon), and the user works
// it through XTest on a connection of their own (test_display.h). Assistive
// technology reads it through AT-SPI, from a reader process of its own
// (accessibility_reader.h).
#include "accessibility_reader.h"
#include "backend_driver.h"
#include "test_display.h"

// Before Xlib, whose macros would rename its words.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <X11/Xutil.h>

#include <memory>
#include <stdexcept>

namespace {

// _MOTIF_WM_HINTS, as Motif's MwmUtil.h lays it out.
constexpr long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr long kMwmFunctionAll = 1, kMwmFunctionResize = 2, kMwmFunctionMinimize = 8,
               kMwmFunctionMaximize = 16, kMwmFunctionClose = 32;
constexpr long kMwmDecorationAll = 1, kMwmDecorationResize = 4, kMwmDecorationMinimize = 32,
               kMwmDecorationMaximize = 64;
// XSizeHints flags.
constexpr long kMinimumSize = 1L << 4, kMaximumSize = 1L << 5;

Fl_Window* WindowOf(WindowHandle window) {
    return static_cast<Fl_Window*>(const_cast<void*>(window));
}

// A face as FLTK names the font it gives it: a leading space asks for the
// plain style of a family.
std::string FaceName(const char* font) {
    const std::string name = font != nullptr ? font : "";
    return name.starts_with(' ') ? name.substr(1) : name;
}

// What the Motif hints leave of a set of functions or decorations: the ones
// listed, or all but those listed when "all" is among them.
long Allowed(const std::vector<long>& hints, long flag, std::size_t at, long all) {
    if (hints.size() <= at || (hints[0] & flag) == 0) {
        return ~0L;
    }
    return (hints[at] & all) != 0 ? ~hints[at] : hints[at];
}

class FltkDriver : public BackendDriver {
public:
    FltkDriver() {
        const std::string problem = UseTestDisplay();
        if (!problem.empty()) {
            throw std::runtime_error(problem);
        }
        user_ = std::make_unique<TestUser>();
    }

    std::unique_ptr<Backend> MakeBackend() override {
        std::unique_ptr<Backend> backend = CreatePlatformBackend();
        backend_ = backend.get();
        ++backendsMade;
        return backend;
    }
    // The reader starts when a test first asks for it, before its form is
    // shown: a form's bridge starts with the first form mapped in the
    // process, on the session bus of that moment.
    std::string Lacks(Ability ability) const override {
        if (ability != Ability::AssistiveTechnology) {
            return "";
        }
        if (reader_ == nullptr) {
            if (backendsMade > 1) {
                return "the accessibility bridge starts once in a process, on the bus of its "
                       "first form: this test reads it in a process of its own (as CTest runs "
                       "it)";
            }
            reader_ = std::make_unique<AccessibilityReader>();
        }
        return reader_->Lacking();
    }

    void Settle() override { ::Settle(); }

    void WhenInLoop(std::function<void()> step) override {
        ::WhenInLoop([step = std::move(step)] {
            step();
            return true;
        });
    }

    bool RunBounded(const std::function<void()>& run, double seconds) override {
        Bound bound{backend_};
        Fl::add_timeout(seconds, EndLoop, &bound);
        run();
        Fl::remove_timeout(EndLoop, &bound);
        return !bound.Reached;
    }

    WindowHandle FindShown(const std::string& caption) override {
        return user_->ShownWindowTitled(caption);
    }

    FrameSeen Frame(WindowHandle handle) override {
        const Fl_Window& window = *WindowOf(handle);
        const ScreenRect placement = user_->Placement(window);
        const SizeHints hints = user_->NormalHints(window);
        const bool fixed =
            (hints.Flags & (kMinimumSize | kMaximumSize)) == (kMinimumSize | kMaximumSize) &&
            hints.MinWidth == hints.MaxWidth && hints.MinHeight == hints.MaxHeight;
        const std::vector<long> motif = user_->Property(window, "_MOTIF_WM_HINTS");
        const long functions = Allowed(motif, kMwmHintsFunctions, 1, kMwmFunctionAll);
        const long decorations = Allowed(motif, kMwmHintsDecorations, 2, kMwmDecorationAll);
        const std::vector<long> type = user_->Property(window, "_NET_WM_WINDOW_TYPE");
        FrameSeen frame;
        frame.ClientWidth = placement.Width;
        frame.ClientHeight = placement.Height;
        // A window manager offers what either the functions or the
        // decorations leave.
        frame.Resizable = !fixed || (functions & kMwmFunctionResize) != 0 ||
                          (decorations & kMwmDecorationResize) != 0;
        frame.CloseBox = (functions & kMwmFunctionClose) != 0;
        frame.MinimiseBox =
            (functions & kMwmFunctionMinimize) != 0 || (decorations & kMwmDecorationMinimize) != 0;
        frame.MaximiseBox =
            (functions & kMwmFunctionMaximize) != 0 || (decorations & kMwmDecorationMaximize) != 0;
        frame.DialogWindow =
            type.size() == 1 && user_->AtomName(type[0]) == "_NET_WM_WINDOW_TYPE_DIALOG";
        return frame;
    }

    // No window manager frames the windows: a window is its client area.
    ScreenArea Placement(WindowHandle window) override {
        const ScreenRect placement = user_->Placement(*WindowOf(window));
        return {placement.Left, placement.Top, placement.Width, placement.Height};
    }

    ScreenArea WorkArea() override {
        const ScreenRect screen = user_->Screen();
        return {screen.Left, screen.Top, screen.Width, screen.Height};
    }

    std::vector<ControlSeen> Controls(WindowHandle handle) override {
        const Fl_Window& window = *WindowOf(handle);
        std::vector<ControlSeen> controls;
        for (int i = 0; i < window.children(); ++i) {
            const Fl_Widget& control = *window.child(i);
            ControlSeen seen;
            if (dynamic_cast<const Fl_Return_Button*>(&control) != nullptr) {
                seen.Kind = ControlKind::DefaultButton;
            } else if (dynamic_cast<const Fl_Button*>(&control) != nullptr) {
                seen.Kind = ControlKind::Button;
            } else if (control.type() < FL_WINDOW) {
                seen.Kind = ControlKind::Label;
            }
            seen.Caption = control.label() != nullptr ? control.label() : "";
            seen.Left = control.x();
            seen.Top = control.y();
            seen.Width = control.w();
            seen.Height = control.h();
            seen.Enabled = control.active() != 0;
            const Fl_Align across = control.align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT);
            seen.Alignment = across == FL_ALIGN_LEFT    ? TextAlignment::Left
                             : across == FL_ALIGN_RIGHT ? TextAlignment::Right
                                                        : TextAlignment::Center;
            // Drawn by now, so the face has its font.
            seen.Font = {FaceName(Fl::get_font(control.labelfont())), -control.labelsize()};
            controls.push_back(seen);
        }
        return controls;
    }

    std::string FallbackFace() const override { return FaceName(Fl::get_font(FL_HELVETICA)); }

    // In the face and size the label is drawn with, as the layer's labels
    // draw their text (forms/fltk/text_style.cpp).
    CaptionExtent Extent(WindowHandle window, int control) override {
        const Fl_Widget& widget = *WindowOf(window)->child(control);
        fl_font(widget.labelfont(), widget.labelsize());
        int width = 0, height = 0;
        fl_measure(widget.label(), width, height, 0);
        return {width, widget.w() - Fl::box_dw(widget.box())};
    }

    // Without a focused widget, FLTK hands the keys to the window they reach.
    int Focus(WindowHandle handle) override {
        Fl_Window* window = WindowOf(handle);
        const Fl_Widget* focus = Fl::focus();
        if (focus == nullptr || focus == window) {
            return window->shown() ? kFormItself : kElsewhere;
        }
        for (int i = 0; i < window->children(); ++i) {
            if (window->child(i) == focus) {
                return i;
            }
        }
        return kElsewhere;
    }

    // None where no reader could read them; a case that asks has skipped
    // where there is none (Lacks).
    std::vector<AccessibleSeen> Accessible(WindowHandle handle) override {
        if (reader_ == nullptr) {
            return {};
        }
        const char* caption = WindowOf(handle)->label();
        std::vector<AccessibleSeen> controls = reader_->Read(caption != nullptr ? caption : "");
        if (controls.empty()) {
            ADD_FAILURE() << reader_->Lacking();
        }
        return controls;
    }

    ProgramSeen Program(WindowHandle handle) override {
        const Fl_Window& window = *WindowOf(handle);
        ProgramSeen program;
        program.Title = user_->ClassName(window);
        // Of the window's icons, the one of 32 pixels, the size of a window's
        // icon at 96 dpi, as the Win32 driver loads it; else the first.
        const std::vector<IconPicture> icons =
            IconsOfProperty(user_->Property(window, "_NET_WM_ICON"));
        for (const IconPicture& icon : icons) {
            if (icon.Width == 32 && icon.Height == 32) {
                program.Icon = icon;
            }
        }
        if (program.Icon.Pixels.empty() && !icons.empty()) {
            program.Icon = icons.front();
        }
        return program;
    }

    void Click(WindowHandle window, int control) override {
        user_->Click(*WindowOf(window)->child(control));
    }

    void Press(WindowHandle window, Key key, bool shift) override {
        // Keys go to the window under the pointer, as there is no window manager.
        user_->MoveInto(*WindowOf(window), 1, 1);
        const char* names[] = {"Tab", "space", "Return", "Escape", "KP_Enter"};
        user_->Press(names[static_cast<int>(key)], shift);
    }

    void RequestClose(WindowHandle window) override { user_->RequestClose(*WindowOf(window)); }
    // As a window manager gives a window the keyboard when the user turns to it.
    void Activate(WindowHandle window) override { user_->Focus(*WindowOf(window)); }

    ErrorBoxSeen SeeErrorBox(const std::function<void()>& raise) override {
        // Shared with the watch inside the event loop, which may outlive this
        // call by a round of the loop.
        auto watch = std::make_shared<Watch>();
        ::WhenInLoop([this, watch] {
            if (watch->Done) {
                return true;
            }
            Fl_Window* box = ShownErrorBox();
            if (box != nullptr && !watch->Seen.Shown) {
                watch->Seen = Look(*box);
                Fl_Widget* first = FirstButton(*box);
                if (first != nullptr) {
                    user_->Click(*first);
                } else {
                    box->hide();
                }
            }
            return false;
        });
        raise();
        Settle();
        watch->Done = true;
        Settle();
        return watch->Seen;
    }

private:
    struct Watch {
        bool Done = false;
        ErrorBoxSeen Seen;
    };

    struct Bound {
        Backend* Looping;
        bool Reached = false;
    };

    // Ends the backend's loop as a handler would, by Quit.
    static void EndLoop(void* data) {
        auto* bound = static_cast<Bound*>(data);
        bound->Reached = true;
        bound->Looping->Quit();
    }

    // The error box: a window transient for the form it belongs to.
    Fl_Window* ShownErrorBox() const {
        for (Fl_Window* window = Fl::first_window(); window != nullptr;
             window = Fl::next_window(window)) {
            Window owner = 0;
            if (window->shown() && XGetTransientForHint(fl_display, fl_xid(window), &owner) != 0) {
                return window;
            }
        }
        return nullptr;
    }

    static Fl_Widget* FirstButton(Fl_Window& box) {
        for (int i = 0; i < box.children(); ++i) {
            if (dynamic_cast<Fl_Button*>(box.child(i)) != nullptr) {
                return box.child(i);
            }
        }
        return nullptr;
    }

    // What the user sees of the box, from its widgets and its pixels.
    ErrorBoxSeen Look(Fl_Window& box) const {
        ::Settle(); // drawn
        ErrorBoxSeen seen;
        seen.Shown = true;
        seen.Caption = box.label() != nullptr ? box.label() : "";
        Window owner = 0;
        XGetTransientForHint(fl_display, fl_xid(&box), &owner);
        seen.Owner = fl_find(owner);
        seen.OwnerBlocked = Fl::modal() == &box;
        for (int i = 0; i < box.children(); ++i) {
            const Fl_Widget& child = *box.child(i);
            if (dynamic_cast<const Fl_Button*>(&child) != nullptr) {
                seen.Buttons.emplace_back(child.label() != nullptr ? child.label() : "");
            } else if (child.label() != nullptr) {
                seen.Text = child.label();
            } else {
                // The icon, which has no text: its centre is on the white
                // cross, a point near its top edge on the red disc.
                const unsigned long centre =
                    user_->ColourAt(box, child.x() + child.w() / 2, child.y() + child.h() / 2);
                const unsigned long top =
                    user_->ColourAt(box, child.x() + child.w() / 2, child.y() + 4);
                seen.StopIcon = centre == 0xFFFFFF && (top >> 16) > 0xA0 && (top & 0xFFFF) < 0x4040;
            }
        }
        return seen;
    }

    // Backends made in this process, by this test's driver and those before.
    static inline int backendsMade = 0;

    std::unique_ptr<TestUser> user_;
    Backend* backend_ = nullptr;
    mutable std::unique_ptr<AccessibilityReader> reader_;
};

} // namespace

std::unique_ptr<BackendDriver> CreateBackendDriver() { return std::make_unique<FltkDriver>(); }
