/*
 * Answers ATK's calls about the application, its windows, their controls and their notifications
 * from the live form objects, not from copies. Most callbacks first ask OwnerOf for the object
 * behind the AtkObject; where that is null they give an empty name, index -1, no children or the
 * DEFUNCT state. Child lists are built anew for each call, and the index callbacks have to agree
 * with their order. RegisterAtkTypes comes first, as its types are what NewAtkObject makes objects
 * of, and ReleaseAtkObject ends an object's tie to its owner.
 */
#include "atk_object.h"

#include "accessibility.h"
#include "accessibility_session.h"
#include "atk_interfaces.h"

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <vector>

namespace {

// Usable only while a session is current. The session's destructor therefore clears current_ last,
// after it has released the objects.
const AccessibilityLibraries& Atk() { return AccessibilitySession::Current()->Atk(); }

// ATK's ref_child gives its caller a reference to drop. Without one added here, the caller's unref
// would take away the reference the form's side holds.
AtkObject* Ref(AtkObject* object) {
    Atk().g_object_ref(object);
    return object;
}

// The new set's one reference passes to whoever called ref_state_set, so nothing here keeps or
// frees it.
AtkStateSet* NewStates(std::initializer_list<AtkStateType> states) {
    AtkStateSet* set = Atk().atk_state_set_new();
    for (const AtkStateType state : states) {
        Atk().atk_state_set_add_state(set, state);
    }
    return set;
}

void Add(AtkStateSet* set, AtkStateType state) { Atk().atk_state_set_add_state(set, state); }

// What a widget shows of itself: whether it is enabled, and on the screen.
void AddWidgetStates(AtkStateSet* set, const Fl_Widget& widget) {
    // active_r and visible_r take the parents into account, so a button in a disabled group, or in
    // a hidden window, does not get these states even if its own flags are set.
    if (widget.active_r() != 0) {
        Add(set, ATK_STATE_ENABLED);
        Add(set, ATK_STATE_SENSITIVE);
    }
    if (widget.visible_r() != 0) {
        Add(set, ATK_STATE_VISIBLE);
        Add(set, ATK_STATE_SHOWING);
    }
}

// ATK does not free a name it is given, so the label's own pointer can be returned.
const gchar* CaptionOf(const Fl_Widget& widget) {
    return widget.label() == nullptr ? "" : widget.label();
}

template <typename Item> gint IndexOf(const std::vector<Item*>& items, const void* item) {
    const auto at = std::ranges::find(items, item);
    return at == items.end() ? -1 : static_cast<gint>(at - items.begin());
}

AtkObject* RefAt(const std::vector<AtkObject*>& children, gint index) {
    // A null entry keeps its place in the list, so the child count and the indexes of the others
    // still agree; only asking for that entry gives nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= children.size() ||
        children[static_cast<std::size_t>(index)] == nullptr) {
        return nullptr;
    }
    return Ref(children[static_cast<std::size_t>(index)]);
}

// --- The application: the root, its forms its children -----------------------

std::vector<AtkObject*> FormObjects() {
    std::vector<AtkObject*> children;
    for (const AccessibleWindow* form : AccessibleForms()) {
        children.push_back(form->Atk());
    }
    return children;
}

const gchar* ApplicationName(AtkObject* /*object*/) { return AccessibleApplicationName().c_str(); }
gint ApplicationChildCount(AtkObject* /*object*/) {
    return static_cast<gint>(AccessibleForms().size());
}
AtkObject* ApplicationChild(AtkObject* /*object*/, gint index) {
    // FormObjects keeps the order and length of AccessibleForms(), so every index below
    // ApplicationChildCount has an entry.
    return RefAt(FormObjects(), index);
}
AtkStateSet* ApplicationStates(AtkObject* /*object*/) { return NewStates({}); }

// GObject fills a new class with its parent's callbacks before it calls this, so whatever is not
// set here keeps AtkObject's default. The same holds for the other class initialisers.
void InitApplication(gpointer klass, gpointer /*data*/) {
    auto* objects = static_cast<AtkObjectClass*>(klass);
    objects->get_name = ApplicationName;
    objects->get_n_children = ApplicationChildCount;
    objects->ref_child = ApplicationChild;
    objects->ref_state_set = ApplicationStates;
}

// --- A form's window: its controls, then its notification while shown ---------

std::vector<AtkObject*> WindowChildren(const AccessibleWindow& window) {
    // The notification comes after the controls so that its coming and going moves no control's
    // index. NotificationIndex and ControlIndex rely on this order.
    std::vector<AtkObject*> children;
    for (const AccessibleControl* control : window.Controls()) {
        children.push_back(control->Atk());
    }
    if (window.NoticeShown()) {
        children.push_back(window.NotificationAtk());
    }
    return children;
}

const gchar* WindowName(AtkObject* object) {
    const AccessibleWindow* window = OwnerOf<AccessibleWindow>(object);
    return window == nullptr ? "" : CaptionOf(window->Widget());
}

gint WindowChildCount(AtkObject* object) {
    const AccessibleWindow* window = OwnerOf<AccessibleWindow>(object);
    // Counted from the same list WindowChild reads, so a shown notification is in both: three
    // controls and a notice make 4, with indexes 0 to 3.
    return window == nullptr ? 0 : static_cast<gint>(WindowChildren(*window).size());
}

AtkObject* WindowChild(AtkObject* object, gint index) {
    const AccessibleWindow* window = OwnerOf<AccessibleWindow>(object);
    return window == nullptr ? nullptr : RefAt(WindowChildren(*window), index);
}

// The place in AccessibleForms() is also the place in FormObjects, so ApplicationChild at this
// index gives the same window back.
gint WindowIndex(AtkObject* object) {
    return OwnerOf<AccessibleWindow>(object) == nullptr
               ? -1
               : IndexOf(AccessibleForms(), OwnerOf<AccessibleWindow>(object));
}

AtkStateSet* WindowStates(AtkObject* object) {
    const AccessibleWindow* window = OwnerOf<AccessibleWindow>(object);
    // A client's reference can keep the object alive after its window has let it go. DEFUNCT alone
    // is then the answer, and no widget is touched.
    if (window == nullptr) {
        return NewStates({ATK_STATE_DEFUNCT});
    }
    AtkStateSet* states = NewStates({});
    AddWidgetStates(states, window->Widget());
    if (window->Active()) {
        Add(states, ATK_STATE_ACTIVE);
    }
    return states;
}

void InitWindow(gpointer klass, gpointer /*data*/) {
    auto* objects = static_cast<AtkObjectClass*>(klass);
    objects->get_name = WindowName;
    objects->get_n_children = WindowChildCount;
    objects->ref_child = WindowChild;
    objects->get_index_in_parent = WindowIndex;
    objects->ref_state_set = WindowStates;
}

// --- Controls: a label, and a push button that also takes the focus ---------

const gchar* ControlName(AtkObject* object) {
    const AccessibleControl* control = OwnerOf<AccessibleControl>(object);
    return control == nullptr ? "" : CaptionOf(control->Widget());
}

gint ControlIndex(AtkObject* object) {
    const AccessibleControl* control = OwnerOf<AccessibleControl>(object);
    // A control without a window has no siblings to be counted among, so it gets -1, as one that
    // is gone does.
    return control == nullptr || control->Window() == nullptr
               ? -1
               : IndexOf(control->Window()->Controls(), control);
}

AtkStateSet* LabelStates(AtkObject* object) {
    const AccessibleControl* control = OwnerOf<AccessibleControl>(object);
    if (control == nullptr) {
        return NewStates({ATK_STATE_DEFUNCT});
    }
    AtkStateSet* states = NewStates({});
    AddWidgetStates(states, control->Widget());
    return states;
}

AtkStateSet* ButtonStates(AtkObject* object) {
    // For a button that is gone the set already holds DEFUNCT, and the check below keeps FOCUSABLE
    // and FOCUSED from being added to it.
    AtkStateSet* states = LabelStates(object);
    const AccessibleControl* control = OwnerOf<AccessibleControl>(object);
    if (control != nullptr) {
        Add(states, ATK_STATE_FOCUSABLE);
        if (control->Focused()) {
            Add(states, ATK_STATE_FOCUSED);
        }
    }
    return states;
}

// No child callbacks are set, so ATK reports labels and buttons as having no children.
void InitControl(AtkObjectClass& objects) {
    objects.get_name = ControlName;
    objects.get_index_in_parent = ControlIndex;
}

void InitLabel(gpointer klass, gpointer /*data*/) {
    auto* objects = static_cast<AtkObjectClass*>(klass);
    InitControl(*objects);
    objects->ref_state_set = LabelStates;
}

void InitButton(gpointer klass, gpointer /*data*/) {
    auto* objects = static_cast<AtkObjectClass*>(klass);
    InitControl(*objects);
    objects->ref_state_set = ButtonStates;
}

// --- A window's notification: a label's new caption, for a moment ------------

const gchar* NotificationName(AtkObject* object) {
    const AccessibleWindow* window = OwnerOf<AccessibleWindow>(object);
    return window == nullptr ? "" : window->Notice().c_str();
}

gint NotificationIndex(AtkObject* object) {
    const AccessibleWindow* window = OwnerOf<AccessibleWindow>(object);
    // WindowChildren puts the notification last, so its index is the number of controls: with four
    // of them at 0 to 3, it is 4. While it is not shown it is in no list and has no index.
    return window == nullptr || !window->NoticeShown()
               ? -1
               : static_cast<gint>(window->Controls().size());
}

// As GTK's: enabled and sensitive, and on the screen while shown.
AtkStateSet* NotificationStates(AtkObject* object) {
    const AccessibleWindow* window = OwnerOf<AccessibleWindow>(object);
    if (window == nullptr) {
        return NewStates({ATK_STATE_DEFUNCT});
    }
    AtkStateSet* states = NewStates({ATK_STATE_ENABLED, ATK_STATE_SENSITIVE});
    if (window->NoticeShown()) {
        Add(states, ATK_STATE_VISIBLE);
        Add(states, ATK_STATE_SHOWING);
    }
    return states;
}

void InitNotification(gpointer klass, gpointer /*data*/) {
    auto* objects = static_cast<AtkObjectClass*>(klass);
    objects->get_name = NotificationName;
    objects->get_index_in_parent = NotificationIndex;
    objects->ref_state_set = NotificationStates;
}

// --- Registering ---------------------------------------------------------------

GType Register(const AccessibilityLibraries& atk, const char* name, GClassInitFunc init,
               std::initializer_list<std::pair<GType, GInterfaceInitFunc>> interfaces) {
    // A static GType lasts as long as the process and its name can be registered only once. A
    // later session therefore takes the type the first one registered, with its interfaces already
    // in place.
    if (const GType known = atk.g_type_from_name(name); known != 0) {
        return known;
    }
    GTypeInfo info{};
    // The class adds no callbacks of its own, so ATK's class size does; the instance is larger
    // than an AtkObject, as it also carries the owner.
    info.class_size = sizeof(AtkObjectClass);
    info.class_init = init;
    info.instance_size = sizeof(AtkInstance);
    const GType type = atk.g_type_register_static(atk.atk_object_get_type(), name, &info,
                                                  static_cast<GTypeFlags>(0));
    // Added before the type has any instance, so every object made of it has its interfaces from
    // the start. A null initIface adds an interface with nothing filled in.
    for (const auto& [iface, initIface] : interfaces) {
        const GInterfaceInfo with{initIface, nullptr, nullptr};
        atk.g_type_add_interface_static(type, iface, &with);
    }
    return type;
}

} // namespace

AtkTypes RegisterAtkTypes(const AccessibilityLibraries& atk) {
    const GType component = atk.atk_component_get_type();
    AtkTypes types;
    types.Application = Register(atk, "VantrelApplication", InitApplication, {});
    // A window's own interface has nothing to set: its signals are ATK's.
    types.Window =
        Register(atk, "VantrelWindow", InitWindow,
                 {{component, InitWindowComponent}, {atk.atk_window_get_type(), nullptr}});
    types.Label =
        Register(atk, "VantrelLabel", InitLabel,
                 {{component, InitLabelComponent}, {atk.atk_text_get_type(), InitLabelText}});
    types.Button =
        Register(atk, "VantrelButton", InitButton,
                 {{component, InitButtonComponent}, {atk.atk_action_get_type(), InitButtonAction}});
    types.Notification = Register(atk, "VantrelNotification", InitNotification,
                                  {{component, InitNotificationComponent}});
    return types;
}

AtkObject* NewAtkObject(const AccessibilityLibraries& atk, GType type, void* owner, AtkRole role,
                        AtkObject* parent) {
    // The reference g_object_new returns is the caller's, to be given back through
    // ReleaseAtkObject.
    auto* instance = static_cast<AtkInstance*>(atk.g_object_new(type, nullptr));
    // Owner and role are set before the parent because atk_object_set_parent notifies listeners,
    // who may at once ask the object about itself.
    instance->owner = owner;
    instance->atk.role = role;
    if (parent != nullptr) {
        // The child takes a reference to its parent, so the parent's object lasts at least as long
        // as the child's. The application's root is made with a null parent and skips this.
        atk.atk_object_set_parent(&instance->atk, parent);
    }
    return &instance->atk;
}

void ReleaseAtkObject(const AccessibilityLibraries& atk, AtkObject* object) {
    // The cast through void* needs atk to be the first member of AtkInstance. The owner is cleared
    // before the notification, so a listener that asks back in response already finds it gone.
    static_cast<AtkInstance*>(static_cast<void*>(object))->owner = nullptr;
    atk.atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    // Last, since the notification needs a living object and this may drop the final reference.
    // Where a client holds another, the object lives on without an owner. The pointer must not be
    // null.
    atk.g_object_unref(object);
}
