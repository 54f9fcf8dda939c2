// A backend without windows, for running the component layer headless in
// tests: it records what the layer asks of a platform, and lets a test play
// the user's part (clicking, closing, coming back to a form) from inside the
// message loop, and the window system's, which queues input and hands on
// what other threads post.
#pragma once

#include "backend.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct NullControl {
    bool IsButton = false;
    ControlDesign Design;
    std::function<void()> Clicked;
};

struct NullForm {
    FormDesign Design;
    std::function<void()> CloseRequested;
    std::function<void()> Activated;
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
    std::unique_ptr<FormPeer> CreateForm(const FormDesign& design, FormEvents events) override;
    // Runs the posted calls, the queued input and the user actions in turn
    // until Quit, in that order; stops also when none are left, and a call
    // posted after that waits for the next run.
    void RunMessageLoop() override;
    void Quit() override { quit_ = true; }
    void DropQueuedInput() override { QueuedInput.clear(); }
    void ShowErrorBox(const std::string& title, const std::string& text) override;

    // What the user does once the loop runs.
    std::deque<std::function<void()>> UserActions;
    // Clicks and keys that the window system holds for the program, as it
    // holds what the user does while a handler runs.
    std::deque<std::function<void()>> QueuedInput;

    bool Initialized = false;
    ApplicationDesign Application; // as Initialize was given it
    bool LoopRan = false;
    std::vector<NullForm*> Forms; // alive forms, in creation order
    std::vector<ErrorBox> ErrorBoxes;
    std::vector<std::string> PaintedCaptions; // of labels when a form was shown

    // The form peers' part: from any thread; and dropping what waits for a
    // form that goes.
    void Post(const NullForm& form, std::function<void()> call);
    void DropPosted(const NullForm& form);

private:
    std::function<void()> TakePosted();

    bool quit_ = false;
    std::mutex postedMutex_;
    std::deque<std::pair<const NullForm*, std::function<void()>>> posted_;
};
