// AtkComponent: where each kind of object is on the screen, in the pixels
// the form is drawn in (a window's client area; a control's box in its
// window; a notification where the label it tells of is), and a push
// button's taking of the keyboard's focus.
#include "accessibility.h"
#include "atk_interfaces.h"
#include "atk_object.h"

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

namespace {

void Clear(gint* x, gint* y, gint* width, gint* height) { *x = *y = *width = *height = 0; }

// A control's place is in its window, the parent it is read against.
void PlaceControl(const Fl_Widget* widget, gint* x, gint* y, gint* width, gint* height,
                  AtkCoordType coordinates) {
    Clear(x, y, width, height);
    if (widget == nullptr) {
        return;
    }
    WindowOrigin(*widget, coordinates, *x, *y);
    *x += widget->x();
    *y += widget->y();
    *width = widget->w();
    *height = widget->h();
}

void WindowExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                   AtkCoordType coordinates) {
    Clear(x, y, width, height);
    const AccessibleWindow* window = OwnerOf<AccessibleWindow>(component);
    if (window == nullptr) {
        return;
    }
    WindowOrigin(window->Widget(), coordinates, *x, *y);
    *width = window->Widget().w();
    *height = window->Widget().h();
}

void ControlExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                    AtkCoordType coordinates) {
    const AccessibleControl* control = OwnerOf<AccessibleControl>(component);
    PlaceControl(control == nullptr ? nullptr : &control->Widget(), x, y, width, height,
                 coordinates);
}

void NotificationExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                         AtkCoordType coordinates) {
    const AccessibleWindow* window = OwnerOf<AccessibleWindow>(component);
    const AccessibleControl* source = window == nullptr ? nullptr : window->NoticeSource();
    PlaceControl(source == nullptr ? nullptr : &source->Widget(), x, y, width, height, coordinates);
}

gboolean ButtonGrabFocus(AtkComponent* component) {
    const AccessibleControl* button = OwnerOf<AccessibleControl>(component);
    return button != nullptr && button->Widget().take_focus() != 0 ? TRUE : FALSE;
}

} // namespace

void WindowOrigin(const Fl_Widget& widget, AtkCoordType coordinates, int& x, int& y) {
    x = y = 0;
    const Fl_Window* window =
        widget.type() >= FL_WINDOW ? static_cast<const Fl_Window*>(&widget) : widget.window();
    if (coordinates == ATK_XY_SCREEN && window != nullptr) {
        x = window->x_root();
        y = window->y_root();
    }
}

void InitWindowComponent(gpointer iface, gpointer /*data*/) {
    static_cast<AtkComponentIface*>(iface)->get_extents = WindowExtents;
}

void InitLabelComponent(gpointer iface, gpointer /*data*/) {
    static_cast<AtkComponentIface*>(iface)->get_extents = ControlExtents;
}

void InitButtonComponent(gpointer iface, gpointer /*data*/) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = ControlExtents;
    component->grab_focus = ButtonGrabFocus;
}

void InitNotificationComponent(gpointer iface, gpointer /*data*/) {
    static_cast<AtkComponentIface*>(iface)->get_extents = NotificationExtents;
}
