// AtkAction: a push button's one action, "click", which acts as a mouse
// click does, from FLTK's loop once the caller has its answer.
#include "accessibility.h"
#include "atk_interfaces.h"
#include "atk_object.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

namespace {

// What a mouse click on the button does: it takes the focus and clicks, if
// it is still enabled by the time the loop comes to it. A click still to
// come when the button's object goes is dropped (CancelClick), so the
// object is there.
void ClickLater(void* object) {
    const AccessibleControl* button = OwnerOf<AccessibleControl>(object);
    if (button != nullptr && button->Widget().active_r() != 0) {
        button->Widget().take_focus();
        button->Widget().do_callback();
    }
}

gboolean DoAction(AtkAction* action, gint index) {
    const AccessibleControl* button = OwnerOf<AccessibleControl>(action);
    if (button == nullptr || index != 0 || button->Widget().active_r() == 0) {
        return FALSE;
    }
    // The caller is not kept waiting while the click's handler runs, and the
    // handler runs from FLTK's loop, as for a mouse click.
    Fl::add_timeout(0.0, ClickLater, action);
    return TRUE;
}

gint GetActionCount(AtkAction* /*action*/) { return 1; }

const gchar* GetActionName(AtkAction* /*action*/, gint index) {
    return index == 0 ? "click" : nullptr;
}

} // namespace

void InitButtonAction(gpointer iface, gpointer /*data*/) {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->do_action = DoAction;
    action->get_n_actions = GetActionCount;
    action->get_name = GetActionName;
}

void CancelClick(AtkObject* button) { Fl::remove_timeout(ClickLater, button); }
