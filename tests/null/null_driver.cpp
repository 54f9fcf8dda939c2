// The backend suites' driver over the null backend: a form is its record, a
// click is input the window system queues, a close or an activation is an
// action of the user's, each run by the backend's loop. It has no screen, no
// keyboard and no error box to look at, so the cases that need them skip.
#include "backend_driver.h"
#include "null_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class NullDriver : public BackendDriver {
public:
    std::unique_ptr<Backend> MakeBackend() override {
        auto backend = std::make_unique<NullBackend>();
        null_ = backend.get();
        return backend;
    }

    std::string Lacks(Ability ability) const override {
        switch (ability) {
        case Ability::Screen:
            return "the null backend puts no window on a screen";
        case Ability::Keyboard:
            return "the null backend has no keyboard";
        case Ability::ErrorBoxLook:
            return "the null backend draws no error box: it keeps the title and text, which the "
                   "layer's own tests read";
        case Ability::Text:
            return "the null backend draws no text";
        case Ability::AssistiveTechnology:
            return "the null backend has no window for assistive technology to read";
        }
        return "";
    }

    void Settle() override { null_->RunMessageLoop(); }

    void WhenInLoop(std::function<void()> step) override {
        null_->UserActions.push_back(std::move(step));
    }

    bool RunBounded(const std::function<void()>& run, double /*seconds*/) override {
        // The bound is the user running out of actions: a last one that
        // stays last, and ends the loop if nothing else did.
        auto bound = std::make_shared<Bound>();
        bound->Requeue = [this, bound] {
            if (!bound->Armed) {
                return;
            }
            if (!null_->QueuedInput.empty() || !null_->UserActions.empty()) {
                null_->UserActions.push_back(bound->Requeue);
                return;
            }
            bound->Reached = true;
            null_->Quit();
        };
        null_->UserActions.push_back(bound->Requeue);
        run();
        bound->Armed = false;
        bound->Requeue = nullptr;
        return !bound->Reached;
    }

    WindowHandle FindShown(const std::string& caption) override {
        for (const NullForm* form : null_->Forms) {
            if (form->Shown && form->Design.Caption == caption) {
                return form;
            }
        }
        return nullptr;
    }

    FrameSeen Frame(WindowHandle window) override {
        const FormDesign& design = Form(window)->Design;
        return {design.ClientWidth,  design.ClientHeight, !design.DialogFrame, true,
                !design.DialogFrame, !design.DialogFrame, design.DialogFrame};
    }

    ScreenArea Placement(WindowHandle /*window*/) override { return Lacking(Ability::Screen); }
    ScreenArea WorkArea() override { return Lacking(Ability::Screen); }

    std::vector<ControlSeen> Controls(WindowHandle window) override {
        std::vector<ControlSeen> controls;
        for (const NullControl* control : Form(window)->Controls) {
            const ControlDesign& design = control->Design;
            controls.push_back({control->IsButton ? ControlKind::Button : ControlKind::Label,
                                design.Caption, design.Left, design.Top, design.Width,
                                design.Height, design.Enabled, design.Alignment, design.Font});
        }
        return controls;
    }

    std::string FallbackFace() const override { return ""; }
    CaptionExtent Extent(WindowHandle /*window*/, int /*control*/) override {
        Lacking(Ability::Text);
        return {};
    }
    int Focus(WindowHandle /*window*/) override {
        Lacking(Ability::Keyboard);
        return kElsewhere;
    }

    std::vector<AccessibleSeen> Accessible(WindowHandle /*window*/) override {
        Lacking(Ability::AssistiveTechnology);
        return {};
    }

    ProgramSeen Program(WindowHandle /*window*/) override {
        const ApplicationDesign& application = null_->Application;
        return {application.Title, application.Icon.Xpm != nullptr
                                       ? PictureOfXpm(application.Icon.Xpm)
                                       : IconPicture{}};
    }

    void Click(WindowHandle window, int control) override {
        // As a platform would: nothing for a disabled control, or one gone.
        null_->QueuedInput.push_back([this, window, control] {
            const NullForm* form = Alive(window);
            if (form == nullptr || control >= static_cast<int>(form->Controls.size())) {
                return;
            }
            const NullControl& clicked = *form->Controls[static_cast<std::size_t>(control)];
            if (clicked.IsButton && clicked.Design.Enabled) {
                clicked.Clicked();
            }
        });
    }

    void Press(WindowHandle /*window*/, Key /*key*/, bool /*shift*/) override {
        Lacking(Ability::Keyboard);
    }

    void RequestClose(WindowHandle window) override {
        null_->UserActions.push_back([this, window] {
            if (const NullForm* form = Alive(window)) {
                form->CloseRequested();
            }
        });
    }

    void Activate(WindowHandle window) override {
        null_->UserActions.push_back([this, window] {
            const NullForm* form = Alive(window);
            if (form != nullptr && form->Activated) {
                form->Activated();
            }
        });
    }

    ErrorBoxSeen SeeErrorBox(const std::function<void()>& raise) override {
        const std::size_t before = null_->ErrorBoxes.size();
        raise();
        Settle();
        ErrorBoxSeen seen;
        if (null_->ErrorBoxes.size() > before) {
            seen.Shown = true;
            seen.Caption = null_->ErrorBoxes.back().Title;
            seen.Text = null_->ErrorBoxes.back().Text;
        }
        return seen;
    }

private:
    struct Bound {
        bool Armed = true;
        bool Reached = false;
        std::function<void()> Requeue;
    };

    // A case that goes on where this backend lacks what it needs would pass
    // on nothing: it fails instead.
    ScreenArea Lacking(Ability ability) const {
        ADD_FAILURE() << "the case needs SKIP_UNLESS_ABLE: " << Lacks(ability);
        return {};
    }

    static const NullForm* Form(WindowHandle window) {
        return static_cast<const NullForm*>(window);
    }
    const NullForm* Alive(WindowHandle window) const {
        const auto found = std::ranges::find(null_->Forms, Form(window));
        return found != null_->Forms.end() ? *found : nullptr;
    }

    NullBackend* null_ = nullptr;
};

} // namespace

std::unique_ptr<BackendDriver> CreateBackendDriver() { return std::make_unique<NullDriver>(); }
