/*
 * Builds what the ATK objects depend on before the objects that need it, starts the bridge last,
 * and undoes it all in the reverse order.
 */
#include "accessibility_session.h"

#include "accessibility.h"

AccessibilitySession* AccessibilitySession::current_ = nullptr;

AccessibilitySession::AccessibilitySession() {
    if (!atk_.Load(AccessibilityLibraries::Part::Bridge)) {
        return;
    }
    // Set before any object is made, as the callbacks in atk_object.cpp reach the libraries
    // through Current().
    current_ = this;
    types_ = RegisterAtkTypes(atk_);
    root_ = NewAtkObject(atk_, types_.Application, nullptr, ATK_ROLE_APPLICATION, nullptr);
    util_ = std::make_unique<AtkUtilRoot>(atk_, root_, AnnounceStart);
    for (AccessibleWindow* form : AccessibleForms()) {
        form->MakeAtkObjects();
    }
    running_ = pump_.Start() && atk_.atk_bridge_adaptor_init(nullptr, nullptr) == 0;
}

AccessibilitySession::~AccessibilitySession() {
    // Where the libraries did not load, nothing was made, so there is nothing to let go.
    if (current_ != this) {
        return;
    }
    if (running_) {
        atk_.atk_bridge_adaptor_cleanup();
    }
    for (AccessibleWindow* form : AccessibleForms()) {
        form->ReleaseAtkObjects();
    }
    util_.reset();
    ReleaseAtkObject(atk_, root_);
    current_ = nullptr;
}

void AccessibilitySession::AnnounceStart() {
    for (AccessibleWindow* form : AccessibleForms()) {
        if (form->Active()) {
            form->ActiveChanged(true);
        }
    }
}
