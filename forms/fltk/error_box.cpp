/*
 * Builds a modal message window on the stack, sized around its measured text, and runs a nested
 * event loop until the window is hidden. The layout is computed in scaled pixels before any widget
 * exists, because the window's size depends on the wrapped text. OK, Enter, Escape and the close
 * box all end in hiding the window, which is what the loop waits for; the keyboard focus is then
 * handed back.
 */
#include "error_box.h"

#include "desktop_scale.h"
#include "window_frame.h"
#include "window_icon.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace {

// The measures of a Windows message box at 96 dpi, in pixels.
struct Measures {
    int Margin = 12;
    int IconSize = 32;
    int LongestLine = 360;
    int LeastWidth = 180;
    int ButtonWidth = 75;
    int ButtonHeight = 23;
};

// The values match the fields of Measures by position, so both orders must change together. At
// scale 1.5 the margin becomes 18 and the button height 23 becomes 35, rounded from 34.5.
Measures MeasuresAt(double scale) {
    const Measures designed;
    return {Scaled(designed.Margin, scale),      Scaled(designed.IconSize, scale),
            Scaled(designed.LongestLine, scale), Scaled(designed.LeastWidth, scale),
            Scaled(designed.ButtonWidth, scale), Scaled(designed.ButtonHeight, scale)};
}

// Drawn rather than loaded, so that the box needs no picture of its own and
// the icon is sharp at any scale.
class StopIcon : public Fl_Widget {
public:
    StopIcon(int x, int y, int size) : Fl_Widget(x, y, size, size) {}

    void draw() override {
        fl_color(fl_rgb_color(0xD0, 0x20, 0x20));
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(fl_rgb_color(0x80, 0x10, 0x10));
        fl_arc(x(), y(), w(), h(), 0, 360);
        fl_color(FL_WHITE);
        fl_line_style(FL_SOLID | FL_CAP_ROUND, std::max(1, w() / 8));
        // The cross is inset equally on both sides: for a size of 32, near is 9 and far is 22,
        // leaving 9 pixels beyond each end.
        const int near = w() * 3 / 10;
        const int far = w() - 1 - near;
        fl_line(x() + near, y() + near, x() + far, y() + far);
        fl_line(x() + far, y() + near, x() + near, y() + far);
        // The line style is shared drawing state; left thick, it would carry over to whatever is
        // drawn next.
        fl_line_style(0);
    }
};

class ErrorBoxWindow : public Fl_Double_Window {
public:
    using Fl_Double_Window::Fl_Double_Window;

    // Enter, like OK; Escape and the close box reach the window's callback.
    int handle(int event) override {
        if ((event == FL_KEYBOARD || event == FL_SHORTCUT) &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            hide();
            return 1;
        }
        return Fl_Double_Window::handle(event);
    }
};

// Serves both the window and its button: a button is no window itself, so the window holding it is
// hidden.
void HideWindow(Fl_Widget* widget, void* /*data*/) {
    Fl_Window* window = widget->as_window() != nullptr ? widget->as_window() : widget->window();
    window->hide();
}

} // namespace

void RunErrorBox(const std::string& caption, const std::string& text, const TextStyle& style,
                 double scale) {
    const Measures at = MeasuresAt(scale);
    NameFace(style.Face);
    fl_font(style.Face, style.Size);
    int textWidth = at.LongestLine;
    int textHeight = 0;
    // Takes the wrapping width in textWidth and replaces it with the width really used, measured
    // in the font set just above.
    fl_measure(text.c_str(), textWidth, textHeight, 0);

    const int textLeft = at.Margin + at.IconSize + at.Margin;
    const int contentHeight = std::max(at.IconSize, textHeight);
    // With a margin of 12 and an icon of 32, text starts at 56; text 200 wide gives a window 268
    // wide, while short text gets the least width.
    const int width = std::max({textLeft + textWidth + at.Margin, at.LeastWidth});
    const int buttonTop = at.Margin + contentHeight + at.Margin;
    const int height = buttonTop + at.ButtonHeight + at.Margin;

    ErrorBoxWindow box(width, height);
    box.end(); // the box owns what is added to it
    box.copy_label(caption.c_str());
    box.add(new StopIcon(at.Margin, at.Margin, at.IconSize));
    auto* message = new Fl_Box(FL_NO_BOX, textLeft, at.Margin + (contentHeight - textHeight) / 2,
                               textWidth, textHeight, nullptr);
    message->copy_label(text.c_str());
    message->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    auto* ok = new Fl_Button((width - at.ButtonWidth) / 2, buttonTop, at.ButtonWidth,
                             at.ButtonHeight, "OK");
    ok->callback(HideWindow);
    for (Fl_Widget* control : {static_cast<Fl_Widget*>(message), static_cast<Fl_Widget*>(ok)}) {
        control->labeltype(kPlainTextLabel);
        control->labelfont(style.Face);
        control->labelsize(style.Size);
        box.add(control);
    }
    box.callback(HideWindow);
    box.size_range(width, height, width, height);
    box.set_modal();
    CenterOnScreen(box);

    // Tracks the widget, since it may be deleted while the loop below runs handlers; having had no
    // focus also counts as deleted.
    Fl_Widget_Tracker focused(Fl::focus());
    box.show();
    WriteWindowIcon(box);
    AllowOnlyMoveAndClose(box);
    ok->take_focus();
    while (box.shown()) {
        Fl::wait();
    }
    if (!focused.deleted()) {
        focused.widget()->take_focus();
    }
}
