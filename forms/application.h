// The application object: it owns the forms, runs the message loop, and
// shows the exceptions that event handlers and start-up let escape.
#pragma once

#include "backend.h"
#include "components.h"
#include "form.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TApplication : public TComponent, public FormHost {
public:
    // Becomes the program's Application until it is deleted. The title names
    // the program to the desktop and captions its error boxes; the entry
    // derives it from the program's file name (TitleFromFileName).
    TApplication(std::unique_ptr<Backend> platform, std::string title);
    ~TApplication() override;

    // The program's icon, as the entry sets it before Initialize.
    IconDesign Icon;

    // Connects to the platform, with the title and icon; PlatformUnavailable
    // when it cannot.
    void Initialize();

    // Creates a form owned by the application; the first becomes the main form.
    template <typename Form> void CreateForm(Form*& reference) {
        auto* form = new Form(this);
        reference = form;
        if (mainForm_ == nullptr) {
            mainForm_ = form;
        }
    }

    // Shows the main form and dispatches events until Terminate.
    void Run();
    void Terminate();
    // Drops the clicks and keys that the user gave while the handler that
    // calls it ran, and that no control has seen yet: they were aimed at the
    // screen as it was before the handler changed it.
    void DropQueuedInput();

    Backend& Platform() override { return *platform_; }
    void Dispatch(const std::function<void()>& handling) override;
    // Closing the main form ends the program.
    void FormClosed(const TForm& form) override;
    // A form that is being deleted stops being the main form.
    void FormDestroyed(const TForm& form) override;
    // The standard error box: the stop icon, OK, the title as caption and the
    // message as a sentence.
    void ShowException(const std::exception& exception);

    const std::string& Title() const { return title_; }
    TForm* MainForm() const { return mainForm_; }

private:
    std::unique_ptr<Backend> platform_;
    TApplication* previous_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication* Application;

// The title a program gets from its executable's name: the part after the
// last separator, cut at its first ".", all but its first letter lower case.
std::string TitleFromFileName(std::string_view fileName, char separator);

// A message as the error box shows it: ending with a full stop.
std::string AsSentence(std::string message);
