// A backend without windows, for running the component layer headless in
// tests: it records what the layer asks of a platform, and lets a test play
// the user's part (clicking, closing) from inside the message loop.
#pragma once

#include "backend.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct NullControl {
    bool IsButton = false;
    ControlDesign Design;
    std::function<void()> Clicked;
};

struct NullForm {
    FormDesign Design;
    std::function<void()> CloseRequested;
    std::vector<NullControl*> Controls; // in creation order
    bool Shown = false;
};

struct ErrorBox {
    std::string Title;
    std::string Text;
};

class NullBackend : public Backend {
public:
    void Initialize(const ApplicationDesign& application) override;
    std::unique_ptr<FormPeer> CreateForm(const FormDesign& design,
                                         std::function<void()> closeRequested) override;
    // Runs the queued user actions in turn until Quit; stops also when none are left.
    void RunMessageLoop() override;
    void Quit() override { quit_ = true; }
    void ShowErrorBox(const std::string& title, const std::string& text) override;

    // What the user does once the loop runs.
    std::deque<std::function<void()>> UserActions;

    bool Initialized = false;
    ApplicationDesign Application; // as Initialize was given it
    bool LoopRan = false;
    std::vector<NullForm*> Forms; // alive forms, in creation order
    std::vector<ErrorBox> ErrorBoxes;
    std::vector<std::string> PaintedCaptions; // of labels when a form was shown

private:
    bool quit_ = false;
};
