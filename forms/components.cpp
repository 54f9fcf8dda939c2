/*
 * Keeps the ownership tree of components and carries designed properties and events to the
 * controls. A control holds its caption and enabled state itself, so a layout can set them before
 * any window exists; CreatePeer then hands them to the platform through Design, and later changes
 * go to the peer as well. SetProperty and SetEvent try the most derived class first and pass
 * unknown names down to TComponent, which answers false.
 */
#include "components.h"

#include "layout_values.h"

#include <algorithm>

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_ != nullptr) {
        owner_->components_.push_back(this);
    }
}

TComponent::~TComponent() {
    // By now the derived parts of this object are gone. A class whose components need those parts
    // while they are destroyed calls DestroyComponents in its own destructor, as TApplication
    // does, and this call then finds an empty list.
    DestroyComponents();
    if (owner_ != nullptr) {
        std::erase(owner_->components_, this);
    }
}

void TComponent::DestroyComponents() {
    // The list is read afresh on each pass, because a deleted component takes its own entry out.
    while (!components_.empty()) {
        delete components_.back(); // removes itself from the list
    }
}

bool TComponent::SetProperty(const LayoutProperty& /*property*/) { return false; }

bool TComponent::SetEvent(const std::string& /*event*/, const TNotifyEvent& /*handler*/) {
    return false;
}

void TControl::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (peer_) {
        peer_->SetCaption(caption_);
    }
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (peer_) {
        peer_->SetEnabled(enabled_);
    }
}

bool TControl::SetProperty(const LayoutProperty& property) {
    const std::string& name = property.Name;
    if (name == "Left") {
        Left = IntegerValue(property);
    } else if (name == "Top") {
        Top = IntegerValue(property);
    } else if (name == "Width") {
        Width = IntegerValue(property);
    } else if (name == "Height") {
        Height = IntegerValue(property);
    } else if (name == "Caption") {
        SetCaption(StringValue(property));
    } else if (name == "Enabled") {
        SetEnabled(BooleanValue(property));
    } else {
        return TComponent::SetProperty(property);
    }
    return true;
}

ControlDesign TControl::Design(const FontDesign& font) const {
    ControlDesign design;
    design.Caption = caption_;
    design.Left = Left;
    design.Top = Top;
    design.Width = Width;
    design.Height = Height;
    design.Enabled = enabled_;
    design.Font = font;
    return design;
}

void TControl::CreatePeer(FormPeer& form, const FontDesign& font, const TEventRunner& runEvent) {
    peer_ = MakePeer(form, Design(font), runEvent);
}

void TButton::Click() {
    // OnClick may be unbound, and calling an empty std::function throws.
    if (Enabled() && OnClick) {
        OnClick(this);
    }
}

bool TButton::SetProperty(const LayoutProperty& property) {
    if (property.Name == "TabOrder") {
        TabOrder = IntegerValue(property);
        return true;
    }
    return TControl::SetProperty(property);
}

bool TButton::SetEvent(const std::string& event, const TNotifyEvent& handler) {
    if (event == "OnClick") {
        OnClick = handler;
        return true;
    }
    return TControl::SetEvent(event, handler);
}

std::unique_ptr<ControlPeer> TButton::MakePeer(FormPeer& form, const ControlDesign& design,
                                               const TEventRunner& runEvent) {
    // The closure outlives this call, so runEvent is copied into it, and the button must live as
    // long as the platform can call it. Click runs inside runEvent so that what OnClick throws is
    // shown.
    return form.CreateButton(design, [this, runEvent] { runEvent([this] { Click(); }); });
}

bool TLabel::SetProperty(const LayoutProperty& property) {
    if (property.Name == "Alignment") {
        // This order must match the names below: "taRightJustify" has index 2, and so has Right.
        constexpr TextAlignment alignments[] = {TextAlignment::Left, TextAlignment::Center,
                                                TextAlignment::Right};
        Alignment =
            alignments[ChoiceValue(property, {"taLeftJustify", "taCenter", "taRightJustify"})];
    } else if (property.Name == "AutoSize") {
        BooleanValue(property);
    } else {
        return TControl::SetProperty(property);
    }
    return true;
}

std::unique_ptr<ControlPeer> TLabel::MakePeer(FormPeer& form, const ControlDesign& design,
                                              const TEventRunner& /*runEvent*/) {
    ControlDesign label = design;
    label.Alignment = Alignment;
    return form.CreateLabel(label);
}
