// The component classes: ownership (a component deletes what it owns), the
// controls a form is made of, and the properties a layout may set on them.
#pragma once

#include "backend.h"
#include "layout.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// How a control has one of its events handled: the form that holds it gives
// it this, to run the handling and show what it throws.
using TEventRunner = std::function<void(const std::function<void()>& handling)>;

class TComponent : public TObject {
public:
    // The owner, when given, deletes this component when it is deleted itself.
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }

    std::string Name;

    // Applies one designed property. False when this class has no property of
    // that name; Exception when the value does not suit it.
    virtual bool SetProperty(const LayoutProperty& property);
    // Binds a handler to one of this component's events; false when it has
    // no event of that name.
    virtual bool SetEvent(const std::string& event, const TNotifyEvent& handler);

protected:
    // Deletes the owned components, newest first.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

class TControl : public TComponent {
public:
    using TComponent::TComponent;

    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // The place in the keyboard's tab order; -1 for controls that take no focus.
    virtual int TabPosition() const { return -1; }

    bool SetProperty(const LayoutProperty& property) override;

    // Makes the platform's control in form, with the given font; the
    // control's events are handled through runEvent.
    void CreatePeer(FormPeer& form, const FontDesign& font, const TEventRunner& runEvent);

protected:
    ControlDesign Design(const FontDesign& font) const;
    virtual std::unique_ptr<ControlPeer> MakePeer(FormPeer& form, const ControlDesign& design,
                                                  const TEventRunner& runEvent) = 0;

private:
    std::string caption_;
    bool enabled_ = true;
    std::unique_ptr<ControlPeer> peer_;
};

class TButton : public TControl {
public:
    using TControl::TControl;

    TNotifyEvent OnClick;
    int TabOrder = 0;

    // What a click on the button does: runs OnClick if the button is enabled.
    void Click();

    int TabPosition() const override { return TabOrder; }
    bool SetProperty(const LayoutProperty& property) override;
    bool SetEvent(const std::string& event, const TNotifyEvent& handler) override;

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& form, const ControlDesign& design,
                                          const TEventRunner& runEvent) override;
};

class TLabel : public TControl {
public:
    using TControl::TControl;

    TextAlignment Alignment = TextAlignment::Left;

    // AutoSize is checked and then changes nothing: a label keeps its
    // designed size, and shows what of its caption fits in it.
    bool SetProperty(const LayoutProperty& property) override;

protected:
    std::unique_ptr<ControlPeer> MakePeer(FormPeer& form, const ControlDesign& design,
                                          const TEventRunner& runEvent) override;
};
