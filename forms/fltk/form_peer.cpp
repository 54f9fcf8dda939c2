#include "form_peer.h"

#include "accessibility.h"
#include "desktop_scale.h"
#include "text_style.h"
#include "window_frame.h"
#include "window_icon.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <algorithm>

namespace {

class FormWindow : public Fl_Double_Window {
public:
    FormWindow(FltkFormPeer& form, int width, int height)
        : Fl_Double_Window(width, height), form_(form) {}

    FltkFormPeer& Form() const { return form_; }

    // FLTK takes an Enter that no control wanted, the keypad's as the main
    // one, for a move of the focus, as if it were Tab; on a form, Enter does
    // nothing of its own.
    int handle(int event) override {
        if (event == FL_SHORTCUT &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            return 0;
        }
        return Fl_Double_Window::handle(event);
    }

private:
    FltkFormPeer& form_;
};

Fl_Align AlignmentOf(TextAlignment alignment) {
    // A label that is not sized to its text shows what fits in its bounds,
    // from its top, as a Windows label does.
    const Fl_Align inside = FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
    switch (alignment) {
    case TextAlignment::Left:
        return FL_ALIGN_LEFT | inside;
    case TextAlignment::Right:
        return FL_ALIGN_RIGHT | inside;
    case TextAlignment::Center:
        break;
    }
    return FL_ALIGN_CENTER | inside;
}

// A button that tells its accessible object when it takes the keyboard's
// focus and when it gives it up, as FLTK tells the button.
class FormButton : public Fl_Button {
public:
    using Fl_Button::Fl_Button;

    AccessibleControl* Accessible = nullptr;

    int handle(int event) override {
        const int handled = Fl_Button::handle(event);
        if (Accessible != nullptr && ((event == FL_FOCUS && handled != 0) || event == FL_UNFOCUS)) {
            Accessible->FocusChanged(event == FL_FOCUS);
        }
        return handled;
    }
};

std::string CaptionOf(const Fl_Widget& widget) {
    return widget.label() == nullptr ? std::string() : std::string(widget.label());
}

class ButtonPeer : public ControlPeer {
public:
    ButtonPeer(FltkFormPeer& form, FormButton* button, std::function<void()> clicked)
        : form_(form), button_(button), clicked_(std::move(clicked)),
          accessible_(AccessibleControl::Role::PushButton, *button, form.Accessible()) {
        button_->callback(&ButtonPeer::Clicked, this);
        button_->Accessible = &accessible_;
    }
    ~ButtonPeer() override {
        form_.Forget(button_);
        delete button_; // takes itself out of the window
    }
    ButtonPeer(const ButtonPeer&) = delete;
    ButtonPeer& operator=(const ButtonPeer&) = delete;

    void SetCaption(const std::string& caption) override {
        const std::string old = CaptionOf(*button_);
        button_->copy_label(caption.c_str());
        accessible_.CaptionChanged(old);
    }

    void SetEnabled(bool enabled) override {
        if (enabled) {
            button_->activate();
            accessible_.EnabledChanged();
            return;
        }
        const bool focused = Fl::focus() == button_;
        // FLTK takes the focus off a button it deactivates without telling it.
        button_->deactivate();
        accessible_.EnabledChanged();
        if (focused) {
            accessible_.FocusChanged(false);
            form_.FocusNextAfter(button_);
        }
    }

private:
    static void Clicked(Fl_Widget* /*button*/, void* self) {
        // A copy, so that a handler that deletes the form leaves it intact.
        const std::function<void()> clicked = static_cast<ButtonPeer*>(self)->clicked_;
        clicked();
    }

    FltkFormPeer& form_;
    FormButton* button_;
    std::function<void()> clicked_;
    AccessibleControl accessible_; // goes before the button it reads
};

class LabelPeer : public ControlPeer {
public:
    LabelPeer(FltkFormPeer& form, Fl_Box* box)
        : box_(box), accessible_(AccessibleControl::Role::Label, *box, form.Accessible()) {}
    ~LabelPeer() override { delete box_; }
    LabelPeer(const LabelPeer&) = delete;
    LabelPeer& operator=(const LabelPeer&) = delete;

    void SetCaption(const std::string& caption) override {
        const std::string old = CaptionOf(*box_);
        box_->copy_label(caption.c_str());
        accessible_.CaptionChanged(old);
    }
    void SetEnabled(bool enabled) override {
        if (enabled) {
            box_->activate();
        } else {
            box_->deactivate();
        }
        accessible_.EnabledChanged();
    }

private:
    Fl_Box* box_;
    AccessibleControl accessible_; // goes before the box it reads
};

} // namespace

FltkFormPeer::FltkFormPeer(const FormDesign& design, FormEvents events)
    : scale_(DesktopScale()), design_(Scaled(design, scale_)), events_(std::move(events)),
      window_(std::make_unique<FormWindow>(*this, design_.ClientWidth, design_.ClientHeight)),
      accessible_(std::make_unique<AccessibleWindow>(
          design_.DialogFrame ? AccessibleWindow::Role::Dialog : AccessibleWindow::Role::Frame,
          *window_)) {
    // Controls are added to the window by hand, so it must not collect
    // whatever else is made while it is the current group.
    window_->end();
    window_->copy_label(design_.Caption.c_str());
    if (design_.DialogFrame) {
        window_->size_range(design_.ClientWidth, design_.ClientHeight, design_.ClientWidth,
                            design_.ClientHeight);
    } else {
        // Any size; the controls keep their place, as they would on Windows.
        window_->size_range(1, 1);
    }
    window_->callback(&FltkFormPeer::WindowCallback, this);
}

FltkFormPeer::~FltkFormPeer() = default;

std::unique_ptr<ControlPeer> FltkFormPeer::CreateButton(const ControlDesign& design,
                                                        std::function<void()> clicked) {
    const ControlDesign scaled = Scaled(design, scale_);
    auto* button = new FormButton(scaled.Left, scaled.Top, scaled.Width, scaled.Height);
    Place(*button, scaled);
    buttons_.push_back(button);
    return std::make_unique<ButtonPeer>(*this, button, std::move(clicked));
}

std::unique_ptr<ControlPeer> FltkFormPeer::CreateLabel(const ControlDesign& design) {
    const ControlDesign scaled = Scaled(design, scale_);
    // A flat box paints its own background, so a shorter caption leaves no
    // trace of a longer one.
    auto* box =
        new Fl_Box(FL_FLAT_BOX, scaled.Left, scaled.Top, scaled.Width, scaled.Height, nullptr);
    box->align(AlignmentOf(scaled.Alignment));
    Place(*box, scaled);
    return std::make_unique<LabelPeer>(*this, box);
}

void FltkFormPeer::SetCaption(const std::string& caption) {
    const std::string old = CaptionOf(*window_);
    window_->copy_label(caption.c_str());
    accessible_->CaptionChanged(old);
}

void FltkFormPeer::Show() {
    if (design_.CenterOnScreen && !window_->shown()) {
        CenterOnScreen(*window_);
    }
    window_->show();
    WriteWindowIcon(*window_);
    if (design_.DialogFrame) {
        AllowOnlyMoveAndClose(*window_);
    }
    // The keyboard starts on the first enabled button, as on Windows; FLTK
    // would wait for the window manager to focus the window.
    if (!window_->contains(Fl::focus())) {
        FocusFirst();
    }
    accessible_->Shown();
}

void FltkFormPeer::Hide() {
    // FLTK takes the focus off a window it hides without telling its button.
    auto* focused = dynamic_cast<FormButton*>(Fl::focus());
    if (focused != nullptr && window_->contains(focused) && focused->Accessible != nullptr) {
        focused->Accessible->FocusChanged(false);
    }
    window_->hide();
    // Sent now: the program may not come back to the loop, which sends what
    // Xlib holds, for a while, as when it waits for a switch to end.
    if (fl_display != nullptr) {
        XFlush(fl_display);
    }
}

void FltkFormPeer::Post(std::function<void()> call) {
    {
        const std::lock_guard lock(posted_->Mutex);
        posted_->Calls.push_back(std::move(call));
    }
    // Each wake-up runs whatever is waiting then; one that finds the ring of
    // wake-ups full is not needed, as those in it run the call.
    auto* form = new std::weak_ptr<Posted>(posted_);
    if (Fl::awake(&FltkFormPeer::RunPosted, form) != 0) {
        delete form;
    }
}

void FltkFormPeer::RunPosted(void* posted) {
    const std::unique_ptr<std::weak_ptr<Posted>> form(static_cast<std::weak_ptr<Posted>*>(posted));
    for (;;) {
        // Taken one at a time: a call may destroy the form, and with it
        // what else is waiting.
        const std::shared_ptr<Posted> alive = form->lock();
        if (!alive) {
            return;
        }
        std::function<void()> call;
        {
            const std::lock_guard lock(alive->Mutex);
            if (alive->Calls.empty()) {
                return;
            }
            call = std::move(alive->Calls.front());
            alive->Calls.pop_front();
        }
        call();
    }
}

// FLTK has one focus for all its windows, whose keys go to it: taken while
// another window is active, it would take that window's keys.
void FltkFormPeer::SelectFirst() {
    if (active_) {
        FocusFirst();
    } else {
        selectFirst_ = true;
    }
}

void FltkFormPeer::FocusFirst() {
    for (Fl_Button* button : buttons_) {
        if (button->take_focus()) {
            return;
        }
    }
}

void FltkFormPeer::FocusNextAfter(const Fl_Button* disabled) {
    const auto at = std::ranges::find(buttons_, disabled);
    if (at == buttons_.end()) {
        return;
    }
    const std::size_t start = static_cast<std::size_t>(at - buttons_.begin());
    for (std::size_t step = 1; step < buttons_.size(); ++step) {
        if (buttons_[(start + step) % buttons_.size()]->take_focus()) {
            return;
        }
    }
}

void FltkFormPeer::Forget(const Fl_Button* button) { std::erase(buttons_, button); }

void FltkFormPeer::WindowCallback(Fl_Widget* /*window*/, void* self) {
    // FLTK calls a window's callback for its close box and for Escape alike;
    // only the close box closes a form.
    if (Fl::event() == FL_CLOSE) {
        // A copy: the layer may delete the form, and with it the original.
        const std::function<void()> closeRequested =
            static_cast<FltkFormPeer*>(self)->events_.CloseRequested;
        closeRequested();
    }
}

int FltkFormPeer::DispatchEvent(int event, Fl_Window* window) {
    // Assistive technology hears every key first, and may keep it.
    if ((event == FL_KEYDOWN || event == FL_KEYUP) && AccessibleKeyConsumed(event)) {
        return 1;
    }
    if (event == FL_KEYDOWN || event == FL_PUSH) {
        AccessibleInput();
    }
    // FL_FOCUS and FL_UNFOCUS come to a top-level window from the display
    // alone (X11's FocusIn and FocusOut), FL_SHOW once it is mapped. The
    // window's activation is told before FLTK gives its focus to a control.
    auto* form = dynamic_cast<FormWindow*>(window);
    if (form != nullptr && event == FL_FOCUS) {
        form->Form().active_ = true;
        form->Form().accessible_->ActiveChanged(true);
    }
    const int handled = Fl::handle_(event, window);
    if (form == nullptr) {
        return handled;
    }
    if (event == FL_SHOW && form->shown()) {
        form->Form().accessible_->Mapped();
    } else if (event == FL_UNFOCUS) {
        form->Form().active_ = false;
        form->Form().accessible_->ActiveChanged(false);
    } else if (event == FL_FOCUS) {
        if (form->Form().selectFirst_) {
            form->Form().selectFirst_ = false;
            form->Form().FocusFirst();
        }
        const std::function<void()> activated = form->Form().events_.Activated;
        if (activated) {
            activated();
        }
    }
    return handled;
}

void FltkFormPeer::Place(Fl_Widget& control, const ControlDesign& design) {
    const TextStyle style = StyleOf(design.Font);
    control.copy_label(design.Caption.c_str());
    control.labeltype(kPlainTextLabel);
    control.labelfont(style.Face);
    control.labelsize(style.Size);
    if (!design.Enabled) {
        control.deactivate();
    }
    window_->add(control);
}
