/*
 * Owns the platform backend and the forms, runs the message loop, and turns exceptions that escape
 * a handler into an error box. Construction makes the object the global Application and
 * destruction puts the former one back, so nested ones must go in reverse order. Run stays in the
 * backend's loop until Terminate, which closing the main form calls.
 */
#include "application.h"

TApplication* Application = nullptr;

TApplication::TApplication(std::unique_ptr<Backend> platform, std::string title)
    : TComponent(nullptr), platform_(std::move(platform)), previous_(Application),
      title_(std::move(title)) {
    Application = this;
}

TApplication::~TApplication() {
    // The forms go while the platform that made their windows is still here,
    // and while this is still the host they tell of their going.
    DestroyComponents();
    Application = previous_;
}

void TApplication::Initialize() { platform_->Initialize({title_, Icon}); }

void TApplication::Run() {
    if (mainForm_ == nullptr) {
        return;
    }
    mainForm_->Show();
    // Showing the form can already run handlers. If one of them called Terminate, the loop is not
    // entered at all, instead of relying on a Quit given before it began.
    if (!terminated_) {
        platform_->RunMessageLoop();
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    platform_->Quit();
}

void TApplication::DropQueuedInput() { platform_->DropQueuedInput(); }

void TApplication::FormClosed(const TForm& form) {
    if (mainForm_ == &form) {
        Terminate();
    }
}

void TApplication::FormDestroyed(const TForm& form) {
    if (mainForm_ == &form) {
        mainForm_ = nullptr;
    }
}

void TApplication::Dispatch(const std::function<void()>& handling) {
    try {
        handling();
    } catch (const std::exception& exception) {
        ShowException(exception);
    }
}

void TApplication::ShowException(const std::exception& exception) {
    platform_->ShowErrorBox(title_, AsSentence(exception.what()));
}

std::string TitleFromFileName(std::string_view fileName, char separator) {
    // With '/', "/opt/DEMO.x.exe" becomes "DEMO.x.exe", then "DEMO", then "Demo". Without a
    // separator or a dot the whole name is kept.
    const auto slash = fileName.rfind(separator);
    std::string title(fileName.substr(slash == std::string_view::npos ? 0 : slash + 1));
    title = title.substr(0, title.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z') {
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
        }
    }
    return title;
}

std::string AsSentence(std::string message) {
    if (!message.ends_with('.')) {
        message += '.';
    }
    return message;
}
