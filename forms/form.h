// The form: a top-level window built from a designed layout, whose
// published members and handlers are bound by name, and which reaches the
// application that owns it through FormHost alone.
#pragma once

#include "backend.h"
#include "components.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

// What a form class publishes to its layout: component members and event
// handlers, each under the name the layout uses for it.
class FormBindings {
public:
    template <typename Control> FormBindings& Component(const std::string& name, Control*& member) {
        components_[name] = [&member, name](TComponent* component) {
            member = dynamic_cast<Control*>(component);
            return member != nullptr;
        };
        return *this;
    }

    template <typename Form>
    FormBindings& Handler(const std::string& name, Form* form, void (Form::*handler)(TObject*)) {
        handlers_[name] = [form, handler](TObject* sender) { (form->*handler)(sender); };
        return *this;
    }

private:
    friend class TForm;
    std::map<std::string, std::function<bool(TComponent*)>> components_;
    std::map<std::string, TNotifyEvent> handlers_;
};

class TForm;

// What a form needs from the application that owns it. A host that owns its
// forms deletes them in its own destructor, while it can still be told.
class FormHost {
public:
    virtual Backend& Platform() = 0;
    // Runs one event's handling; what it throws is shown, and the program goes on.
    virtual void Dispatch(const std::function<void()>& handling) = 0;
    // The form has left the screen.
    virtual void FormClosed(const TForm& form) = 0;
    // The form is being deleted: the host lets go of it.
    virtual void FormDestroyed(const TForm& form) = 0;

protected:
    ~FormHost() = default;
};

enum class TFormBorderStyle { bsSizeable, bsDialog };
enum class TPosition { poDesigned, poScreenCenter };

class TForm : public TComponent {
public:
    // The owner hosts the form: Exception when it is no FormHost.
    explicit TForm(TComponent* Owner);
    ~TForm() override;

    TNotifyEvent OnShow;
    // Runs whenever the form's window becomes the active one: when it is
    // shown so, and when the user comes back to it from another window.
    TNotifyEvent OnActivate;
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    TPosition Position = TPosition::poDesigned;
    int ClientWidth = 0;
    int ClientHeight = 0;
    FontDesign Font{"MS Sans Serif", -11};

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Visible() const { return visible_; }

    // Runs OnShow, then puts the window on the screen, so that the first
    // picture of it already shows what OnShow set.
    void Show();
    // Takes the window off the screen, and tells the host.
    void Close();
    // Puts the keyboard where it starts when the form is shown: on the first
    // enabled button.
    void SelectFirst();
    // Runs handling on the interface thread, from the loop, as an event's
    // handling is run (what it throws is shown). Any thread may post while
    // the form lives; what still waits when the form goes is dropped.
    void Post(std::function<void()> handling);

    // Besides the members above, a layout may set properties that are
    // checked and then change nothing: Font.Charset (DEFAULT_CHARSET only),
    // Font.Color (clWindowText only), Font.Style ([] only), and Scaled,
    // PixelsPerInch and TextHeight, the designer's record of the screen the
    // form was designed on, by which the layer scales nothing.
    bool SetProperty(const LayoutProperty& property) override;
    bool SetEvent(const std::string& event, const TNotifyEvent& handler) override;

    // The class name the layout's top object must have.
    virtual std::string ClassName() const = 0;

protected:
    // Creates the controls that layout describes, applies every property,
    // binds members and handlers, and makes the platform's window. Any name
    // without a binding, unknown property or malformed line raises Exception.
    void LoadLayout(std::string_view layout, const FormBindings& bindings);

private:
    void ApplyProperties(TComponent& component, const LayoutObject& object,
                         const FormBindings& bindings);
    TControl* CreateControl(const LayoutObject& object);
    void CreatePeers();

    FormHost& host_;
    std::string caption_;
    bool visible_ = false;
    std::unique_ptr<FormPeer> peer_;
};
