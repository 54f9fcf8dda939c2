/*
 * Builds a form from its text layout and then passes calls between it and its window peer.
 * LoadLayout parses the text, creates the controls, ties them to the bound members and handlers,
 * and makes the peers last. Until then peer_ is empty and SetCaption only stores its value;
 * afterwards it also forwards it. The form's event handlers and posted calls run through the
 * host's Dispatch.
 */
#include "form.h"

#include "exception.h"
#include "layout_values.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

// Both tests are needed: an identifier alone may be an ordinary choice, such as bsDialog for
// BorderStyle.
bool IsEvent(const LayoutProperty& property) {
    return property.Name.starts_with("On") &&
           property.Value.ValueKind == LayoutValue::Kind::Identifier;
}

FormHost& HostOf(TComponent* owner) {
    // The cast gives null for a null owner as well as for one of another kind, so both end in the
    // exception, before the form is constructed.
    auto* host = dynamic_cast<FormHost*>(owner);
    if (host == nullptr) {
        throw Exception("A form needs an owner that hosts forms, such as the application");
    }
    return *host;
}

} // namespace

TForm::TForm(TComponent* Owner) : TComponent(Owner), host_(HostOf(Owner)) {}

TForm::~TForm() {
    // Controls go before the window that holds them.
    DestroyComponents();
    host_.FormDestroyed(*this);
}

void TForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (peer_) {
        peer_->SetCaption(caption_);
    }
}

void TForm::Show() {
    if (visible_) {
        return;
    }
    // Runs before the peer shows the window, so that what the handler changes is in place when the
    // window appears.
    if (OnShow) {
        host_.Dispatch([this] { OnShow(this); });
    }
    visible_ = true;
    if (peer_) {
        peer_->Show();
    }
}

void TForm::Close() {
    if (!visible_) {
        return;
    }
    // Cleared before anything else is called, so that a Close arriving meanwhile returns at once
    // and the host is told once for each showing. The host comes last, as nothing here touches the
    // form after that call.
    visible_ = false;
    if (peer_) {
        peer_->Hide();
    }
    host_.FormClosed(*this);
}

void TForm::SelectFirst() {
    if (peer_) {
        peer_->SelectFirst();
    }
}

void TForm::Post(std::function<void()> handling) {
    if (!peer_) {
        throw std::logic_error("a form posts only once its layout has made its window");
    }
    // The queued call holds a plain pointer to the form. The FLTK peer keeps waiting calls only as
    // long as it exists itself, so they go with the form.
    peer_->Post([this, handling = std::move(handling)] { host_.Dispatch(handling); });
}

bool TForm::SetProperty(const LayoutProperty& property) {
    const std::string& name = property.Name;
    if (name == "Caption") {
        SetCaption(StringValue(property));
    } else if (name == "BorderStyle") {
        // ChoiceValue's result is cast straight to the enum, so the words must stand in the enum's
        // order; the same holds for Position.
        BorderStyle =
            static_cast<TFormBorderStyle>(ChoiceValue(property, {"bsSizeable", "bsDialog"}));
    } else if (name == "Position") {
        Position = static_cast<TPosition>(ChoiceValue(property, {"poDesigned", "poScreenCenter"}));
    } else if (name == "ClientWidth") {
        ClientWidth = IntegerValue(property);
    } else if (name == "ClientHeight") {
        ClientHeight = IntegerValue(property);
    } else if (name == "Font.Name") {
        Font.Name = StringValue(property);
    } else if (name == "Font.Height") {
        Font.Height = IntegerValue(property);
    } else if (name == "Font.Charset") {
        // The result is dropped, as it is for Font.Color, Scaled, PixelsPerInch and TextHeight:
        // the layout may carry these properties, but the form stores nothing from them.
        ChoiceValue(property, {"DEFAULT_CHARSET"});
    } else if (name == "Font.Color") {
        ChoiceValue(property, {"clWindowText"});
    } else if (name == "Font.Style") {
        if (property.Value.ValueKind != LayoutValue::Kind::Set || !property.Value.Text.empty()) {
            LayoutError(property.Line, "Font.Style takes []");
        }
    } else if (name == "Scaled") {
        BooleanValue(property);
    } else if (name == "PixelsPerInch" || name == "TextHeight") {
        IntegerValue(property);
    } else {
        return TComponent::SetProperty(property);
    }
    return true;
}

bool TForm::SetEvent(const std::string& event, const TNotifyEvent& handler) {
    if (event == "OnShow") {
        OnShow = handler;
        return true;
    }
    if (event == "OnActivate") {
        OnActivate = handler;
        return true;
    }
    return TComponent::SetEvent(event, handler);
}

void TForm::LoadLayout(std::string_view layout, const FormBindings& bindings) {
    const LayoutObject root = ParseLayout(layout);
    if (root.ClassName != ClassName()) {
        LayoutError(root.Line, "the layout is of " + root.ClassName + ", not of " + ClassName());
    }
    Name = root.Name;
    // The form's own properties are applied before its controls are created, and only stored,
    // since there is no peer yet.
    ApplyProperties(*this, root, bindings);

    std::set<std::string> bound;
    for (const LayoutObject& child : root.Children) {
        if (!child.Children.empty()) {
            LayoutError(child.Children.front().Line, child.Name + " cannot hold other controls");
        }
        if (!bound.insert(child.Name).second) {
            LayoutError(child.Line, "a second component named " + child.Name);
        }
        const auto member = bindings.components_.find(child.Name);
        if (member == bindings.components_.end()) {
            LayoutError(child.Line, ClassName() + " has no member " + child.Name);
        }
        TControl* control = CreateControl(child);
        // The binding's function stores the control in the form's member and returns false when
        // the member is of another class. The control already has the form as its owner by then.
        if (!member->second(control)) {
            LayoutError(child.Line, "member " + child.Name + " is not a " + child.ClassName);
        }
        ApplyProperties(*control, child, bindings);
    }
    // The loop above catches controls without a member; this catches members without a control,
    // whose pointers would otherwise never be set. With Ok and Cancel bound and only Ok in the
    // layout, it throws for Cancel.
    for (const auto& [name, assign] : bindings.components_) {
        if (!bound.contains(name)) {
            throw Exception("The layout of " + ClassName() + " has no " + name);
        }
    }
    CreatePeers();
}

void TForm::ApplyProperties(TComponent& component, const LayoutObject& object,
                            const FormBindings& bindings) {
    for (const LayoutProperty& property : object.Properties) {
        if (IsEvent(property)) {
            // An event takes two lookups: for OnClick = OkClick, OkClick is found among the bound
            // handlers, then the component is asked to take it as its OnClick.
            const auto handler = bindings.handlers_.find(property.Value.Text);
            if (handler == bindings.handlers_.end()) {
                LayoutError(property.Line, ClassName() + " has no handler " + property.Value.Text);
            }
            if (!component.SetEvent(property.Name, handler->second)) {
                LayoutError(property.Line, object.Name + " has no event " + property.Name);
            }
        } else if (!component.SetProperty(property)) {
            LayoutError(property.Line, object.Name + " has no property " + property.Name);
        }
    }
}

TControl* TForm::CreateControl(const LayoutObject& object) {
    TControl* control = nullptr;
    if (object.ClassName == "TButton") {
        control = new TButton(this);
    } else if (object.ClassName == "TLabel") {
        control = new TLabel(this);
    } else {
        // This must not return, as control is still null here and is used just below.
        LayoutError(object.Line, "unknown class " + object.ClassName);
    }
    control->Name = object.Name;
    return control;
}

void TForm::CreatePeers() {
    FormDesign design;
    design.Caption = caption_;
    design.ClientWidth = ClientWidth;
    design.ClientHeight = ClientHeight;
    design.DialogFrame = BorderStyle == TFormBorderStyle::bsDialog;
    design.CenterOnScreen = Position == TPosition::poScreenCenter;
    design.Font = Font;
    FormEvents events;
    events.CloseRequested = [this] { host_.Dispatch([this] { Close(); }); };
    // OnActivate is tested at each activation, not when the peer is made, so a handler set or
    // removed later still counts.
    events.Activated = [this] {
        if (OnActivate) {
            host_.Dispatch([this] { OnActivate(this); });
        }
    };
    peer_ = host_.Platform().CreateForm(design, std::move(events));

    // Backends give focus in creation order, so controls are made in tab order.
    std::vector<TControl*> controls;
    for (TComponent* component : Components()) {
        if (auto* control = dynamic_cast<TControl*>(component)) {
            controls.push_back(control);
        }
    }
    // Stable, so that controls with equal positions keep their order among the components: A, B
    // and C at 2, 0 and 2 come out as B, A, C.
    std::ranges::stable_sort(controls, {}, &TControl::TabPosition);
    const TEventRunner runEvent = [this](const std::function<void()>& handling) {
        host_.Dispatch(handling);
    };
    for (TControl* control : controls) {
        control->CreatePeer(*peer_, Font, runEvent);
    }
}
