/*
 * Keeps each form and control as a plain record that tests read, in place of real windows. A peer
 * owns its record and lists the record's address with its parent while it lives: forms in the
 * backend, controls in their form. The message loop runs on its caller's thread and takes one
 * piece of work per pass. Only the queue of posted calls is locked, since other threads may add to
 * it.
 */
#include "null_backend.h"

#include <algorithm>

namespace {

class NullControlPeer : public ControlPeer {
public:
    NullControlPeer(NullForm& form, NullControl control)
        : form_(form), control_(std::move(control)) {
        // The form holds the address of this peer's own member, so the peer must stay where it is,
        // and the form must outlive it: the destructor reaches into form_ again.
        form_.Controls.push_back(&control_);
    }
    ~NullControlPeer() override { std::erase(form_.Controls, &control_); }
    NullControlPeer(const NullControlPeer&) = delete;
    NullControlPeer& operator=(const NullControlPeer&) = delete;

    void SetCaption(const std::string& caption) override { control_.Design.Caption = caption; }
    void SetEnabled(bool enabled) override { control_.Design.Enabled = enabled; }

private:
    NullForm& form_;
    NullControl control_;
};

class NullFormPeer : public FormPeer {
public:
    NullFormPeer(NullBackend& backend, NullForm form) : backend_(backend), form_(std::move(form)) {
        backend_.Forms.push_back(&form_);
    }
    ~NullFormPeer() override {
        // Posted calls are matched by the form's address, so they go while form_ still exists;
        // none can then run for a dead form.
        backend_.DropPosted(form_);
        std::erase(backend_.Forms, &form_);
    }
    NullFormPeer(const NullFormPeer&) = delete;
    NullFormPeer& operator=(const NullFormPeer&) = delete;

    std::unique_ptr<ControlPeer> CreateButton(const ControlDesign& design,
                                              std::function<void()> clicked) override {
        return std::make_unique<NullControlPeer>(form_,
                                                 NullControl{true, design, std::move(clicked)});
    }
    std::unique_ptr<ControlPeer> CreateLabel(const ControlDesign& design) override {
        return std::make_unique<NullControlPeer>(form_, NullControl{false, design, {}});
    }
    void SetCaption(const std::string& caption) override { form_.Design.Caption = caption; }
    void Show() override {
        form_.Shown = true;
        for (const NullControl* control : form_.Controls) {
            if (!control->IsButton) {
                // Copies the caption as it is now: a later SetCaption leaves the entry alone, and
                // another Show adds the labels again.
                backend_.PaintedCaptions.push_back(control->Design.Caption);
            }
        }
    }
    void Hide() override { form_.Shown = false; }
    // No keyboard, so nothing to move.
    void SelectFirst() override {}
    void Post(std::function<void()> call) override { backend_.Post(form_, std::move(call)); }

private:
    NullBackend& backend_;
    NullForm form_;
};

} // namespace

void NullBackend::Initialize(const ApplicationDesign& application) {
    Application = application;
    Initialized = true;
}

std::unique_ptr<FormPeer> NullBackend::CreateForm(const FormDesign& design, FormEvents events) {
    return std::make_unique<NullFormPeer>(
        *this, NullForm{design, std::move(events.CloseRequested), std::move(events.Activated), {}});
}

void NullBackend::RunMessageLoop() {
    LoopRan = true;
    while (!quit_) {
        // Looked at anew on each pass: if a queued click posts a call while a user action waits,
        // the order is click, call, action.
        if (const std::function<void()> call = TakePosted()) {
            call();
            continue;
        }
        if (QueuedInput.empty() && UserActions.empty()) {
            break;
        }
        auto& queue = QueuedInput.empty() ? UserActions : QueuedInput;
        // Taken off the queue before it runs, because the action may itself add to the queue or
        // clear it.
        auto action = std::move(queue.front());
        queue.pop_front();
        action();
    }
    // As on a platform, Quit ends the loop it was called in, not the next one.
    quit_ = false;
}

void NullBackend::ShowErrorBox(const std::string& title, const std::string& text) {
    ErrorBoxes.push_back({title, text});
}

void NullBackend::Post(const NullForm& form, std::function<void()> call) {
    const std::lock_guard lock(postedMutex_);
    posted_.emplace_back(&form, std::move(call));
}

void NullBackend::DropPosted(const NullForm& form) {
    const std::lock_guard lock(postedMutex_);
    std::erase_if(posted_, [&form](const auto& posted) { return posted.first == &form; });
}

std::function<void()> NullBackend::TakePosted() {
    const std::lock_guard lock(postedMutex_);
    if (posted_.empty()) {
        return {};
    }
    // The lock ends with this method, before the loop runs the call, so the call can post again
    // without deadlock.
    std::function<void()> call = std::move(posted_.front().second);
    posted_.pop_front();
    return call;
}
