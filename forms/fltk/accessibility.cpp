#include "accessibility.h"

#include "accessibility_bus.h"
#include "accessibility_session.h"
#include "accessible_text.h"
#include "atk_interfaces.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

// The application as the forms make it, whether or not a session runs.
std::string applicationName;
std::vector<AccessibleWindow*> shownForms;
bool watching = false;
std::unique_ptr<AccessibilitySession> session;

// The session that runs; nullptr where none does.
AccessibilitySession* Running() { return AccessibilitySession::Current(); }

void Emit(AtkObject* object, const char* signal) {
    Running()->Atk().g_signal_emit_by_name(object, signal);
}

template <typename... Arguments>
void Emit(AtkObject* object, const char* signal, Arguments... arguments) {
    Running()->Atk().g_signal_emit_by_name(object, signal, arguments...);
}

void TellState(AtkObject* object, AtkStateType state, bool on) {
    Running()->Atk().atk_object_notify_state_change(object, state, on ? TRUE : FALSE);
}

void StartSession() {
    if (session) {
        return;
    }
    session = std::make_unique<AccessibilitySession>();
    if (!session->Running()) {
        session.reset();
    }
}

void EndSession() { session.reset(); }

std::string CaptionOf(const Fl_Widget& widget) {
    return widget.label() == nullptr ? std::string() : std::string(widget.label());
}

// A caption's change: its new name, and a label's text, removed and inserted
// as the bridge reports them rightly.
void TellCaption(AtkObject* object, const std::string& old, const std::string& caption, bool text) {
    if (text) {
        Emit(object, "text-remove", 0, CharacterCount(old), old.c_str());
    }
    Running()->Atk().g_object_notify(reinterpret_cast<GObject*>(object), "accessible-name");
    if (text) {
        Emit(object, "text-insert", 0, CharacterCount(caption), caption.c_str());
    }
}

// The focus is told once the handler that moved it has finished, so that
// what else it changed (a new status, say) is told first, as GTK tells it;
// and only if it is still there.
void TellFocusLater(void* control) {
    const auto& focused = *static_cast<const AccessibleControl*>(control);
    if (focused.Atk() != nullptr && focused.Focused()) {
        TellState(focused.Atk(), ATK_STATE_FOCUSED, true);
        Running()->Atk().atk_focus_tracker_notify(focused.Atk());
    }
}

} // namespace

// --- Controls ------------------------------------------------------------------

AccessibleControl::AccessibleControl(Role role, Fl_Widget& control, AccessibleWindow& window)
    : role_(role), widget_(control), window_(&window) {
    window.Add(*this);
}

AccessibleControl::~AccessibleControl() {
    Fl::remove_timeout(TellFocusLater, this);
    if (window_ != nullptr) {
        window_->Remove(*this);
    }
    ReleaseAtkObject();
}

void AccessibleControl::MakeAtkObject() {
    AccessibilitySession* running = Running();
    if (running == nullptr || object_ != nullptr || window_ == nullptr) {
        return;
    }
    const AtkTypes& types = running->Types();
    object_ = role_ == Role::Label
                  ? NewAtkObject(running->Atk(), types.Label, this, ATK_ROLE_LABEL, window_->Atk())
                  : NewAtkObject(running->Atk(), types.Button, this, ATK_ROLE_PUSH_BUTTON,
                                 window_->Atk());
}

void AccessibleControl::ReleaseAtkObject() {
    if (object_ == nullptr) {
        return;
    }
    CancelClick(object_);
    ::ReleaseAtkObject(Running()->Atk(), object_);
    object_ = nullptr;
}

void AccessibleControl::CaptionChanged(const std::string& old) {
    if (object_ == nullptr) {
        return;
    }
    const std::string caption = CaptionOf(widget_);
    if (caption == old) {
        return;
    }
    TellCaption(object_, old, caption, role_ == Role::Label);
    if (role_ == Role::Label && window_ != nullptr) {
        window_->Notify(caption, *this);
    }
}

void AccessibleControl::EnabledChanged() {
    if (object_ == nullptr) {
        return;
    }
    const bool enabled = widget_.active_r() != 0;
    TellState(object_, ATK_STATE_ENABLED, enabled);
    TellState(object_, ATK_STATE_SENSITIVE, enabled);
}

void AccessibleControl::FocusChanged(bool focused) {
    focused_ = focused;
    if (object_ == nullptr) {
        return;
    }
    if (!focused) {
        TellState(object_, ATK_STATE_FOCUSED, false);
        return;
    }
    Fl::add_timeout(0.0, TellFocusLater, this);
}

// --- Forms' windows --------------------------------------------------------------

AccessibleWindow::AccessibleWindow(Role role, Fl_Window& window) : role_(role), window_(window) {}

AccessibleWindow::~AccessibleWindow() {
    for (AccessibleControl* control : controls_) {
        control->Orphan();
    }
    const auto at = std::ranges::find(shownForms, this);
    const auto index = static_cast<guint>(at - shownForms.begin());
    const bool listed = at != shownForms.end();
    if (listed) {
        shownForms.erase(at);
    }
    if (object_ != nullptr && listed) {
        Emit(Running()->Root(), "children-changed::remove", index, object_);
    }
    ReleaseAtkObjects();
}

void AccessibleWindow::MakeAtkObjects() {
    AccessibilitySession* running = Running();
    if (running == nullptr || object_ != nullptr) {
        return;
    }
    object_ =
        NewAtkObject(running->Atk(), running->Types().Window, this,
                     role_ == Role::Dialog ? ATK_ROLE_DIALOG : ATK_ROLE_FRAME, running->Root());
    for (AccessibleControl* control : controls_) {
        control->MakeAtkObject();
    }
}

void AccessibleWindow::ReleaseAtkObjects() {
    if (object_ == nullptr) {
        return;
    }
    for (AccessibleControl* control : controls_) {
        control->ReleaseAtkObject();
    }
    const AccessibilityLibraries& atk = Running()->Atk();
    if (notification_ != nullptr) {
        ::ReleaseAtkObject(atk, notification_);
        notification_ = nullptr;
        noticeShown_ = false;
    }
    ::ReleaseAtkObject(atk, object_);
    object_ = nullptr;
}

void AccessibleWindow::Add(AccessibleControl& control) {
    controls_.push_back(&control);
    if (object_ != nullptr) {
        control.MakeAtkObject();
        Emit(object_, "children-changed::add", static_cast<guint>(controls_.size() - 1),
             control.Atk());
    }
}

void AccessibleWindow::Remove(const AccessibleControl& control) {
    if (noticeSource_ == &control) {
        noticeSource_ = nullptr;
    }
    const auto at = std::ranges::find(controls_, &control);
    if (at == controls_.end()) {
        return;
    }
    const auto index = static_cast<guint>(at - controls_.begin());
    controls_.erase(at);
    if (object_ != nullptr && control.Atk() != nullptr) {
        Emit(object_, "children-changed::remove", index, control.Atk());
    }
}

bool AccessibleWindow::OnScreen() const { return window_.shown() != 0 && window_.visible() != 0; }

void AccessibleWindow::CaptionChanged(const std::string& old) {
    const std::string caption = CaptionOf(window_);
    if (object_ != nullptr && caption != old) {
        TellCaption(object_, old, caption, false);
    }
}

void AccessibleWindow::Notify(const std::string& caption, const AccessibleControl& source) {
    AccessibilitySession* running = Running();
    if (object_ == nullptr || !OnScreen()) {
        return;
    }
    HideNotice();
    if (notification_ == nullptr) {
        notification_ = NewAtkObject(running->Atk(), running->Types().Notification, this,
                                     ATK_ROLE_NOTIFICATION, object_);
    }
    notice_ = caption;
    noticeSource_ = &source;
    noticeShown_ = true;
    Emit(object_, "children-changed::add", static_cast<guint>(controls_.size()), notification_);
    TellState(notification_, ATK_STATE_SHOWING, true);
}

void AccessibleWindow::HideNotice() {
    if (!noticeShown_) {
        return;
    }
    noticeShown_ = false;
    TellState(notification_, ATK_STATE_SHOWING, false);
    Emit(object_, "children-changed::remove", static_cast<guint>(controls_.size()), notification_);
}

void AccessibleWindow::Shown() {
    if (listed_) {
        return;
    }
    listed_ = true;
    shownForms.push_back(this);
    if (AccessibilitySession* running = Running()) {
        MakeAtkObjects();
        Emit(running->Root(), "children-changed::add", static_cast<guint>(shownForms.size() - 1),
             object_);
    }
}

void AccessibleWindow::Mapped() {
    if (watching) {
        return;
    }
    watching = true;
    WatchForAssistiveTechnology(StartSession, EndSession);
}

void AccessibleWindow::ActiveChanged(bool active) {
    active_ = active;
    if (object_ == nullptr) {
        return;
    }
    TellState(object_, ATK_STATE_ACTIVE, active);
    Emit(object_, active ? "activate" : "deactivate");
    if (!active) {
        return;
    }
    // A window that becomes active says again where its focus is.
    for (AccessibleControl* control : controls_) {
        if (control->Focused()) {
            control->FocusChanged(true);
        }
    }
}

// --- The application -----------------------------------------------------------

void NameAccessibleApplication(const std::string& name) {
    // The name the desktop knows the program by: its windows' WM_CLASS
    // class, which FLTK makes from the title by capitalising it.
    applicationName = name;
    // An empty name has no first character to change. Only that one is touched: "demo" becomes
    // "Demo".
    if (!applicationName.empty()) {
        applicationName[0] =
            static_cast<char>(std::toupper(static_cast<unsigned char>(applicationName[0])));
    }
}

const std::string& AccessibleApplicationName() { return applicationName; }

const std::vector<AccessibleWindow*>& AccessibleForms() { return shownForms; }

bool AccessibleKeyConsumed(int event) {
    AccessibilitySession* running = Running();
    if (running == nullptr || !running->Util().KeysListened() || fl_xevent == nullptr ||
        (event != FL_KEYDOWN && event != FL_KEYUP) ||
        (fl_xevent->type != KeyPress && fl_xevent->type != KeyRelease)) {
        return false;
    }
    return running->Util().KeyConsumed(fl_xevent->xkey);
}

void AccessibleInput() {
    for (AccessibleWindow* form : shownForms) {
        form->HideNotice();
    }
}

void EndAccessibility() {
    EndSession();
    // A program that makes its forms again is watched for again.
    watching = false;
}
