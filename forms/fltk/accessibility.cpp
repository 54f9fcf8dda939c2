/*
 * Makes FLTK forms, labels and buttons known to screen readers through ATK and its bridge. A tree
 * of nodes mirrors the shown forms: the application, its windows, their controls. Nodes are kept
 * from the first form on, but ATK objects are made only when StartBridge runs, which the first
 * mapped window arranges. From then on Turn, called from FLTK's loop, serves GLib's main context
 * and tells what changed since the last turn. The bridge's questions arrive through the ATK
 * callbacks, which read the widgets at that moment.
 */
#include "accessibility.h"

#include "accessibility_bus.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

// The headers give the libraries' types and layouts only: every function is
// looked up at run time, and no macro of theirs that calls one is used.
// ATK marks its focus tracker deprecated, yet the bridge turns only what it
// is told into the focus events that screen readers follow.
#define ATK_DISABLE_DEPRECATION_WARNINGS
#include <atk-bridge.h>
#include <atk/atk.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// GLib, GObject, ATK and the bridge, as found at run time.
struct Api {
    // decltype takes only the type of the declared function, so these members create no link
    // dependency on the libraries. Load fills them, and code that calls through them must not run
    // before it has succeeded.
    decltype(&::g_type_register_static) type_register_static = nullptr;
    decltype(&::g_type_add_interface_static) type_add_interface_static = nullptr;
    decltype(&::g_type_class_ref) type_class_ref = nullptr;
    decltype(&::g_type_from_name) type_from_name = nullptr;
    decltype(&::g_object_new) object_new = nullptr;
    decltype(&::g_object_ref) object_ref = nullptr;
    decltype(&::g_object_unref) object_unref = nullptr;
    decltype(&::g_object_notify) object_notify = nullptr;
    decltype(&::g_signal_lookup) signal_lookup = nullptr;
    decltype(&::g_signal_add_emission_hook) signal_add_emission_hook = nullptr;
    decltype(&::g_signal_remove_emission_hook) signal_remove_emission_hook = nullptr;
    decltype(&::g_signal_emit_by_name) signal_emit_by_name = nullptr;
    decltype(&::g_strdup) strdup = nullptr;
    decltype(&::g_main_context_default) main_context_default = nullptr;
    decltype(&::g_main_context_acquire) main_context_acquire = nullptr;
    decltype(&::g_main_context_prepare) main_context_prepare = nullptr;
    decltype(&::g_main_context_query) main_context_query = nullptr;
    decltype(&::g_main_context_check) main_context_check = nullptr;
    decltype(&::g_main_context_dispatch) main_context_dispatch = nullptr;
    decltype(&::atk_object_get_type) object_get_type = nullptr;
    decltype(&::atk_util_get_type) util_get_type = nullptr;
    decltype(&::atk_component_get_type) component_get_type = nullptr;
    decltype(&::atk_action_get_type) action_get_type = nullptr;
    decltype(&::atk_text_get_type) text_get_type = nullptr;
    decltype(&::atk_window_get_type) window_get_type = nullptr;
    decltype(&::atk_object_set_parent) object_set_parent = nullptr;
    decltype(&::atk_object_notify_state_change) object_notify_state_change = nullptr;
    decltype(&::atk_state_set_new) state_set_new = nullptr;
    decltype(&::atk_state_set_add_state) state_set_add_state = nullptr;
    decltype(&::atk_focus_tracker_notify) focus_tracker_notify = nullptr;
    decltype(&::atk_bridge_adaptor_init) bridge_adaptor_init = nullptr;
};

Api api;

// Stores the function's address and passes on whether all lookups so far have succeeded. Once
// found is false it stays false, so a chain of calls needs only its last result checked.
template <typename Function>
bool Find(void* library, const char* name, Function*& function, bool found) {
    function = reinterpret_cast<Function*>(dlsym(library, name));
    return found && function != nullptr;
}

// Never closed: GLib's types cannot be unloaded.
bool Load() {
    // RTLD_NOW makes a library with unresolved symbols fail here, where it can be handled, and not
    // at a later call.
    const int mode = RTLD_NOW | RTLD_LOCAL;
    // Each library is opened only if the one before it was, so a non-null bridge means that all
    // four are there.
    void* glib = dlopen("libglib-2.0.so.0", mode);
    void* gobject = glib == nullptr ? nullptr : dlopen("libgobject-2.0.so.0", mode);
    void* atk = gobject == nullptr ? nullptr : dlopen("libatk-1.0.so.0", mode);
    void* bridge = atk == nullptr ? nullptr : dlopen("libatk-bridge-2.0.so.0", mode);
    if (bridge == nullptr) {
        return false;
    }
    // All or nothing: one missing function makes Load return false, and the bridge is not started
    // with a partly filled table.
    bool f = true;
    f = Find(gobject, "g_type_register_static", api.type_register_static, f);
    f = Find(gobject, "g_type_add_interface_static", api.type_add_interface_static, f);
    f = Find(gobject, "g_type_class_ref", api.type_class_ref, f);
    f = Find(gobject, "g_type_from_name", api.type_from_name, f);
    f = Find(gobject, "g_object_new", api.object_new, f);
    f = Find(gobject, "g_object_ref", api.object_ref, f);
    f = Find(gobject, "g_object_unref", api.object_unref, f);
    f = Find(gobject, "g_object_notify", api.object_notify, f);
    f = Find(gobject, "g_signal_lookup", api.signal_lookup, f);
    f = Find(gobject, "g_signal_add_emission_hook", api.signal_add_emission_hook, f);
    f = Find(gobject, "g_signal_remove_emission_hook", api.signal_remove_emission_hook, f);
    f = Find(gobject, "g_signal_emit_by_name", api.signal_emit_by_name, f);
    f = Find(glib, "g_strdup", api.strdup, f);
    f = Find(glib, "g_main_context_default", api.main_context_default, f);
    f = Find(glib, "g_main_context_acquire", api.main_context_acquire, f);
    f = Find(glib, "g_main_context_prepare", api.main_context_prepare, f);
    f = Find(glib, "g_main_context_query", api.main_context_query, f);
    f = Find(glib, "g_main_context_check", api.main_context_check, f);
    f = Find(glib, "g_main_context_dispatch", api.main_context_dispatch, f);
    f = Find(atk, "atk_object_get_type", api.object_get_type, f);
    f = Find(atk, "atk_util_get_type", api.util_get_type, f);
    f = Find(atk, "atk_component_get_type", api.component_get_type, f);
    f = Find(atk, "atk_action_get_type", api.action_get_type, f);
    f = Find(atk, "atk_text_get_type", api.text_get_type, f);
    f = Find(atk, "atk_window_get_type", api.window_get_type, f);
    f = Find(atk, "atk_object_set_parent", api.object_set_parent, f);
    f = Find(atk, "atk_object_notify_state_change", api.object_notify_state_change, f);
    f = Find(atk, "atk_state_set_new", api.state_set_new, f);
    f = Find(atk, "atk_state_set_add_state", api.state_set_add_state, f);
    f = Find(atk, "atk_focus_tracker_notify", api.focus_tracker_notify, f);
    f = Find(bridge, "atk_bridge_adaptor_init", api.bridge_adaptor_init, f);
    return f;
}

enum class Kind { Application, Window, Label, Button };

// One accessible thing: the application, a form's window, or a control of
// it. What it shows is read from its widget whenever it is asked; what it
// last told is kept only to tell what changed.
struct Node {
    // The value also indexes objectTypes and the type names in RegisterTypes, so the enumerators'
    // order matters.
    Kind kind = Kind::Application;
    // Null for the application, which has no widget; not owned.
    Fl_Widget* widget = nullptr;
    bool dialog = false; // windows
    // A plain pointer upwards. It stays valid because the parent owns this node through children.
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    AtkObject* object = nullptr; // once the bridge runs
    std::string name;            // as last handed out, valid until read again

    // The told values are set by Remember when the object is made, and afterwards by Tell and
    // TellFocus as they report a change.
    std::string toldCaption;
    bool toldEnabled = false;
    bool toldFocused = false;
    bool toldActive = false;
};

// The instance of every accessible type: ATK's object, and its node;
// nullptr once the node has gone, while the bridge may still hold the object.
struct NodeObject {
    // Must stay the first member: GObject needs the parent instance at the start, and the casts
    // between AtkObject and NodeObject rely on the same address.
    AtkObject atk;
    Node* node;
};

// The root of the tree. It is never deleted before exit, and owns the forms' nodes through its
// children.
Node application;
std::string applicationName;
// Kept as a string of static lifetime, because GetToolkitVersion hands out a pointer into it.
const std::string toolkitVersion = std::to_string(FL_MAJOR_VERSION) + "." +
                                   std::to_string(FL_MINOR_VERSION) + "." +
                                   std::to_string(FL_PATCH_VERSION);
Fl_Window* keyboardWindow = nullptr; // the window that has the display's focus
// Set when the first window is mapped, while running is set only when the bridge has started in
// full.
bool watching = false;
bool running = false;

// Takes the interface pointers too (AtkComponent, AtkAction, AtkText), as in GObject they point to
// the same instance. The result is null after the form has gone, so callers check it.
Node* NodeOf(void* object) { return static_cast<NodeObject*>(object)->node; }

std::string CaptionOf(const Node& node) {
    if (node.kind == Kind::Application) {
        return applicationName;
    }
    const char* label = node.widget->label();
    return label == nullptr ? std::string() : std::string(label);
}

bool Active(const Node& node) { return node.widget != nullptr && node.widget == keyboardWindow; }

// Visits a node before its children. MakeObjects depends on this order, since a child needs its
// parent's object.
template <typename Visit> void ForEach(Node& node, const Visit& visit) {
    visit(node);
    for (const auto& child : node.children) {
        ForEach(*child, visit);
    }
}

// --- Text, counted in characters as ATK counts it -------------------------

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U; }

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9 and counts as
// one.
int CharacterCount(std::string_view text) {
    return static_cast<int>(std::ranges::count_if(text, StartsCharacter));
}

// In "aéb" (61 C3 A9 62) character 2 starts at byte 3. Character 3, one past the last, gives the
// size, 4, so an end position can be converted too.
std::size_t ByteOfCharacter(std::string_view text, int character) {
    std::size_t byte = 0;
    for (int seen = -1; byte < text.size(); ++byte) {
        if (StartsCharacter(text[byte]) && ++seen == character) {
            return byte;
        }
    }
    return text.size();
}

// Decodes the first character of UTF-8 text. For C3 A9 the length is 2 and the mask 0x7F >> 2 =
// 0x1F leaves 3 of the lead byte; then 3 << 6 | 0x29 gives 0xE9, "é".
gunichar Decode(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    const int length = lead < 0x80U ? 1 : lead < 0xE0U ? 2 : lead < 0xF0U ? 3 : 4;
    gunichar code = length == 1 ? lead : lead & (0x7FU >> static_cast<unsigned>(length));
    // A character cut off by the end of the text is decoded from the bytes there are, without
    // reading past them.
    for (int i = 1; i < length && static_cast<std::size_t>(i) < text.size(); ++i) {
        code = (code << 6U) | (static_cast<unsigned char>(text[i]) & 0x3FU);
    }
    return code;
}

// --- AtkObject ------------------------------------------------------------

const gchar* GetName(AtkObject* object) {
    Node* node = NodeOf(object);
    if (node == nullptr) {
        return "";
    }
    // ATK's caller does not free the name, so the node keeps the string that the returned pointer
    // refers to.
    node->name = CaptionOf(*node);
    return node->name.c_str();
}

gint GetChildCount(AtkObject* object) {
    const Node* node = NodeOf(object);
    return node == nullptr ? 0 : static_cast<gint>(node->children.size());
}

AtkObject* RefChild(AtkObject* object, gint index) {
    const Node* node = NodeOf(object);
    if (node == nullptr || index < 0 || static_cast<std::size_t>(index) >= node->children.size()) {
        return nullptr;
    }
    AtkObject* child = node->children[static_cast<std::size_t>(index)]->object;
    // The caller receives a reference of its own and will drop it; without this one it would drop
    // ours.
    api.object_ref(child);
    return child;
}

gint GetIndexInParent(AtkObject* object) {
    const Node* node = NodeOf(object);
    if (node == nullptr || node->parent == nullptr) {
        return -1;
    }
    // Searched for each time, since the places of later forms shift when an earlier one is
    // removed.
    const auto& siblings = node->parent->children;
    const auto at =
        std::ranges::find_if(siblings, [node](const auto& n) { return n.get() == node; });
    return at == siblings.end() ? -1 : static_cast<gint>(at - siblings.begin());
}

AtkStateSet* RefStateSet(AtkObject* object) {
    // The new set belongs to the caller, so each return below hands it over, even for a node that
    // has gone.
    AtkStateSet* states = api.state_set_new();
    const Node* node = NodeOf(object);
    const auto add = [states](AtkStateType state) { api.state_set_add_state(states, state); };
    if (node == nullptr) {
        add(ATK_STATE_DEFUNCT);
        return states;
    }
    // Returns before the widget is read, as the application has none.
    if (node->kind == Kind::Application) {
        return states;
    }
    const Fl_Widget& widget = *node->widget;
    // active_r and visible_r take the parents into account: a button in a hidden window does not
    // count as visible.
    if (widget.active_r()) {
        add(ATK_STATE_ENABLED);
        add(ATK_STATE_SENSITIVE);
    }
    if (widget.visible_r()) {
        add(ATK_STATE_VISIBLE);
        add(ATK_STATE_SHOWING);
    }
    switch (node->kind) {
    case Kind::Window:
        if (Active(*node)) {
            add(ATK_STATE_ACTIVE);
        }
        break;
    case Kind::Button:
        add(ATK_STATE_FOCUSABLE);
        if (Fl::focus() == node->widget) {
            add(ATK_STATE_FOCUSED);
        }
        break;
    case Kind::Label:
    case Kind::Application:
        break;
    }
    return states;
}

void InitObjectClass(gpointer klass, gpointer /*data*/) {
    // Runs when GObject sets up the class of each type that RegisterTypes makes. The entries not
    // replaced here keep ATK's own behaviour.
    auto* objects = static_cast<AtkObjectClass*>(klass);
    objects->get_name = GetName;
    objects->get_n_children = GetChildCount;
    objects->ref_child = RefChild;
    objects->get_index_in_parent = GetIndexInParent;
    objects->ref_state_set = RefStateSet;
}

// --- AtkComponent: the place on the screen --------------------------------

void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coordinates) {
    *x = *y = *width = *height = 0;
    // The results were zeroed first, so a node that has gone reports an empty place and not the
    // caller's uninitialised values.
    const Node* node = NodeOf(component);
    if (node == nullptr || node->widget == nullptr) {
        return;
    }
    const Fl_Widget& widget = *node->widget;
    *width = widget.w();
    *height = widget.h();
    // Against its own window a window lies at 0,0; otherwise its place on the screen is given.
    if (node->kind == Kind::Window) {
        const auto& window = static_cast<const Fl_Window&>(widget);
        *x = coordinates == ATK_XY_WINDOW ? 0 : window.x_root();
        *y = coordinates == ATK_XY_WINDOW ? 0 : window.y_root();
        return;
    }
    // A control's place is in its window, the parent it is read against.
    *x = widget.x();
    *y = widget.y();
    // A control at 10,20 in a window whose origin is at 300,200 gives 310,220 for screen
    // coordinates, and 10,20 otherwise.
    if (coordinates == ATK_XY_SCREEN && widget.window() != nullptr) {
        *x += widget.window()->x_root();
        *y += widget.window()->y_root();
    }
}

gboolean GrabFocus(AtkComponent* component) {
    const Node* node = NodeOf(component);
    // Only buttons take the focus. The checks go from left to right, so the widget is not touched
    // when the node has gone.
    return node != nullptr && node->kind == Kind::Button && node->widget->take_focus() != 0 ? TRUE
                                                                                            : FALSE;
}

void InitComponent(gpointer iface, gpointer /*data*/) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = GetExtents;
    component->grab_focus = GrabFocus;
}

// --- AtkAction: the buttons' click ----------------------------------------

bool StillThere(const Node* wanted) {
    // Compares addresses and does not read through wanted, which may point to a node deleted in
    // the meantime.
    bool found = false;
    ForEach(application, [&](const Node& node) { found = found || &node == wanted; });
    return found;
}

// What a mouse click on the button does: it takes the focus and clicks,
// if it is enabled by the time the loop comes to it.
void ClickLater(void* data) {
    const auto* node = static_cast<const Node*>(data);
    // The form may have gone, or the button been disabled, between the request and this turn of
    // the loop. The order matters: node may be read only once it is known to be in the tree.
    if (!StillThere(node) || !node->widget->active_r()) {
        return;
    }
    node->widget->take_focus();
    node->widget->do_callback();
}

gboolean DoAction(AtkAction* action, gint index) {
    Node* node = NodeOf(action);
    // Index 0, the click, is the only action there is. A disabled button refuses here, so that the
    // caller learns of it at once.
    if (node == nullptr || index != 0 || !node->widget->active_r()) {
        return FALSE;
    }
    // The caller is not kept waiting while the click's handler runs, and the
    // handler runs from FLTK's loop, as for a mouse click.
    Fl::add_timeout(0.0, ClickLater, node);
    // TRUE says that the click is queued, not that its handler has run.
    return TRUE;
}

gint GetActionCount(AtkAction* /*action*/) { return 1; }

const gchar* GetActionName(AtkAction* /*action*/, gint index) {
    return index == 0 ? "click" : nullptr;
}

void InitAction(gpointer iface, gpointer /*data*/) {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->do_action = DoAction;
    action->get_n_actions = GetActionCount;
    action->get_name = GetActionName;
}

// --- AtkText: a label's caption -------------------------------------------

gchar* GetText(AtkText* text, gint start, gint end) {
    const Node* node = NodeOf(text);
    const std::string caption = node == nullptr ? std::string() : CaptionOf(*node);
    const int count = CharacterCount(caption);
    // Positions out of range are clamped and a negative end means the end of the text. For "aéb",
    // start 1 and end -1 become 1 and 3, then bytes 1 and 4, which gives "éb".
    start = std::clamp(start, 0, count);
    end = end < 0 ? count : std::clamp(end, start, count);
    const std::size_t from = ByteOfCharacter(caption, start);
    const std::size_t to = ByteOfCharacter(caption, end);
    // ATK's caller frees the text with g_free, so it must be a copy from GLib's allocator.
    return api.strdup(caption.substr(from, to - from).c_str());
}

gint GetCharacterCount(AtkText* text) {
    const Node* node = NodeOf(text);
    return node == nullptr ? 0 : CharacterCount(CaptionOf(*node));
}

gunichar GetCharacterAt(AtkText* text, gint offset) {
    const Node* node = NodeOf(text);
    const std::string caption = node == nullptr ? std::string() : CaptionOf(*node);
    // Being outside the text, or the node having gone (empty caption), gives 0.
    if (offset < 0 || offset >= CharacterCount(caption)) {
        return 0;
    }
    return Decode(std::string_view(caption).substr(ByteOfCharacter(caption, offset)));
}

void InitText(gpointer iface, gpointer /*data*/) {
    auto* text = static_cast<AtkTextIface*>(iface);
    text->get_text = GetText;
    text->get_character_count = GetCharacterCount;
    text->get_character_at_offset = GetCharacterAt;
}

// --- AtkUtil: the root, the toolkit, and the bridge's event listeners -----

AtkObject* GetRoot() { return application.object; }
const gchar* GetToolkitName() { return "FLTK"; }
const gchar* GetToolkitVersion() { return toolkitVersion.c_str(); }

struct Listener {
    guint signal = 0;
    gulong hook = 0;
};
// Entries are not erased: a listener's id is its index plus one, and erasing would shift the ids
// that the bridge still holds.
std::vector<Listener> listeners;

// The bridge names what it listens to "Toolkit:Type:signal"; each becomes
// an emission hook on that signal of that type. The older "window:..."
// names are not ours: windows emit AtkWindow's signals.
guint AddGlobalEventListener(GSignalEmissionHook listener, const gchar* eventType) {
    const std::string_view name(eventType);
    // In "Gtk:AtkObject:children-changed" the colons are at 3 and 13, which gives the type
    // "AtkObject" and the signal "children-changed". With fewer than two colons the result is 0,
    // no listener.
    const std::size_t first = name.find(':');
    const std::size_t second = first == std::string_view::npos ? first : name.find(':', first + 1);
    if (second == std::string_view::npos) {
        return 0;
    }
    const std::string type(name.substr(first + 1, second - first - 1));
    const std::string signalName(name.substr(second + 1));
    // Finds only types already registered with GObject; an unknown one gives 0, and the lookup of
    // its signal is then skipped.
    const GType owner = api.type_from_name(type.c_str());
    const guint signal = owner == 0 ? 0 : api.signal_lookup(signalName.c_str(), owner);
    if (signal == 0) {
        return 0;
    }
    // Detail 0 hooks the signal whatever detail it is emitted with, such as
    // "children-changed::add".
    listeners.push_back(
        {signal, api.signal_add_emission_hook(signal, 0, listener, nullptr, nullptr)});
    return static_cast<guint>(listeners.size());
}

void RemoveGlobalEventListener(guint id) {
    // Ids start at 1, so 0 is the id of a listener that was refused. A hook of 0 marks one already
    // removed, which makes a second removal harmless.
    if (id == 0 || id > listeners.size() || listeners[id - 1].hook == 0) {
        return;
    }
    Listener& listener = listeners[id - 1];
    api.signal_remove_emission_hook(listener.signal, listener.hook);
    listener.hook = 0;
}

// --- The types ------------------------------------------------------------

GType objectTypes[4] = {};

void RegisterTypes() {
    const GType parent = api.object_get_type();
    GTypeInfo info{};
    // The types add nothing to ATK's class, but their instances are larger by the node pointer, so
    // the two sizes come from different structures.
    info.class_size = sizeof(AtkObjectClass);
    info.class_init = InitObjectClass;
    info.instance_size = sizeof(NodeObject);
    const GInterfaceInfo component{InitComponent, nullptr, nullptr};
    const GInterfaceInfo action{InitAction, nullptr, nullptr};
    const GInterfaceInfo text{InitText, nullptr, nullptr};
    // Needs no functions: the interface is there for its signals, "activate" and "deactivate",
    // which Tell emits.
    const GInterfaceInfo window{nullptr, nullptr, nullptr};
    // In the order of Kind, as the result is stored under the same index. GObject type names are
    // unique in the whole process.
    const char* names[] = {"VantrelApplication", "VantrelWindow", "VantrelLabel", "VantrelButton"};
    for (int kind = 0; kind < 4; ++kind) {
        objectTypes[kind] =
            api.type_register_static(parent, names[kind], &info, static_cast<GTypeFlags>(0));
    }
    const GType windowType = objectTypes[static_cast<int>(Kind::Window)];
    const GType labelType = objectTypes[static_cast<int>(Kind::Label)];
    const GType buttonType = objectTypes[static_cast<int>(Kind::Button)];
    // The interfaces decide what a node can be asked: windows, labels and buttons for their place,
    // labels also for text, buttons for their action. They are added before the first instance is
    // made.
    api.type_add_interface_static(windowType, api.component_get_type(), &component);
    api.type_add_interface_static(windowType, api.window_get_type(), &window);
    api.type_add_interface_static(labelType, api.component_get_type(), &component);
    api.type_add_interface_static(labelType, api.text_get_type(), &text);
    api.type_add_interface_static(buttonType, api.component_get_type(), &component);
    api.type_add_interface_static(buttonType, api.action_get_type(), &action);
}

AtkRole RoleOf(const Node& node) {
    switch (node.kind) {
    case Kind::Application:
        return ATK_ROLE_APPLICATION;
    case Kind::Window:
        return node.dialog ? ATK_ROLE_DIALOG : ATK_ROLE_FRAME;
    case Kind::Label:
        return ATK_ROLE_LABEL;
    case Kind::Button:
        return ATK_ROLE_PUSH_BUTTON;
    }
    return ATK_ROLE_UNKNOWN;
}

// What the node shows now, as if it had been told.
void Remember(Node& node) {
    // Starting from the present state keeps the first TellChanges from reporting as changes what
    // the new object already shows.
    node.toldCaption = CaptionOf(node);
    if (node.widget != nullptr) {
        node.toldEnabled = node.widget->active_r() != 0;
        node.toldFocused = Fl::focus() == node.widget;
        node.toldActive = Active(node);
    }
}

void MakeObjects(Node& tree) {
    ForEach(tree, [](Node& node) {
        const GType type = objectTypes[static_cast<int>(node.kind)];
        // The reference from object_new is the node's own; AccessibleFormGone drops it.
        auto* object = static_cast<NodeObject*>(api.object_new(type, nullptr));
        object->node = &node;
        object->atk.role = RoleOf(node);
        node.object = &object->atk;
        // The parent's object exists already: ForEach visits parents first, and the application's
        // own was made when the bridge started.
        if (node.parent != nullptr) {
            api.object_set_parent(node.object, node.parent->object);
        }
        Remember(node);
    });
}

// --- Telling what changed ---------------------------------------------------

void Emit(AtkObject* object, const char* signal) { api.signal_emit_by_name(object, signal); }

void TellState(Node& node, AtkStateType state, bool on) {
    api.object_notify_state_change(node.object, state, on ? TRUE : FALSE);
}

void Tell(Node& node) {
    if (node.widget == nullptr) {
        return;
    }
    const std::string caption = CaptionOf(node);
    if (caption != node.toldCaption) {
        // The old text is copied before toldCaption is replaced, because "text-remove" has to
        // carry it.
        const std::string old = node.toldCaption;
        node.toldCaption = caption;
        // A change from "Off" to "On" is told as the removal of 3 characters at 0, then the
        // insertion of 2 at 0. The lengths are in characters, not bytes.
        if (node.kind == Kind::Label) {
            api.signal_emit_by_name(node.object, "text-remove", 0, CharacterCount(old),
                                    old.c_str());
        }
        api.object_notify(reinterpret_cast<GObject*>(node.object), "accessible-name");
        if (node.kind == Kind::Label) {
            api.signal_emit_by_name(node.object, "text-insert", 0, CharacterCount(caption),
                                    caption.c_str());
        }
    }
    const bool enabled = node.widget->active_r() != 0;
    if (enabled != node.toldEnabled) {
        node.toldEnabled = enabled;
        // ATK has two states for this, and RefStateSet adds both together, so both are told.
        TellState(node, ATK_STATE_ENABLED, enabled);
        TellState(node, ATK_STATE_SENSITIVE, enabled);
    }
    // Compared with the last told value, so that a focus that left and came back within one turn
    // is not reported.
    if (node.kind == Kind::Window && Active(node) != node.toldActive) {
        node.toldActive = Active(node);
        TellState(node, ATK_STATE_ACTIVE, node.toldActive);
        Emit(node.object, node.toldActive ? "activate" : "deactivate");
    }
}

// The keyboard's focus moves from FLTK's side (Tab, a click), so it is
// compared with what was told once every turn of the loop; a window that
// becomes active says again where its focus is.
void TellFocus(bool windowActivated) {
    Node* focused = nullptr;
    // Goes through the whole tree before any gain is told, so the loss of the old button comes
    // before the focus of the new one, wherever they stand.
    ForEach(application, [&](Node& node) {
        if (node.kind == Kind::Button && node.toldFocused && Fl::focus() != node.widget) {
            node.toldFocused = false;
            TellState(node, ATK_STATE_FOCUSED, false);
        }
        if (node.kind == Kind::Button && Fl::focus() == node.widget) {
            focused = &node;
        }
    });
    // Does nothing if no button has the focus. With windowActivated the same button is told again,
    // although its focus did not change.
    if (focused != nullptr && (!focused->toldFocused || windowActivated)) {
        focused->toldFocused = true;
        TellState(*focused, ATK_STATE_FOCUSED, true);
        // The state change alone is not enough: the bridge makes its focus event from this call.
        api.focus_tracker_notify(focused->object);
    }
}

void TellChanges() {
    bool activated = false;
    ForEach(application, [&](Node& node) {
        // Read before Tell, which overwrites it, to notice a window that becomes active in this
        // very turn.
        const bool wasActive = node.toldActive;
        Tell(node);
        activated = activated || (node.toldActive && !wasActive);
    });
    // Comes after all windows were told, so a listener hears of the active window before the focus
    // inside it.
    TellFocus(activated);
}

// --- GLib's main context, run by FLTK's loop ------------------------------

struct Pump {
    // Carries one round of GLib's prepare, query, check and dispatch from one turn to the next,
    // with FLTK's wait in between.
    GMainContext* context = nullptr;
    std::vector<GPollFD> fds;
    // The descriptors given to FLTK in the last turn, to be taken back before the new ones are
    // added.
    std::vector<int> watched;
    gint priority = 0;
    // True when fds and priority come from a prepare that still awaits its check.
    bool prepared = false;
};
Pump pump;

// Empty on purpose: it is enough that FLTK wakes, as the loop then calls Turn, which does the
// work. The same holds for WokenByTime.
void Woken(FL_SOCKET /*fd*/, void* /*data*/) {}
void WokenByTime(void* /*data*/) {}

// Every turn of FLTK's loop, before it waits: what GLib's descriptors have
// ready is dispatched, the widgets' changes are told, and FLTK is given
// GLib's descriptors and time to wait on. Nothing here waits.
void Turn(void* /*data*/) {
    // False on the first turn only, when there is nothing to check yet.
    if (pump.prepared) {
        // GLib's GPollFD is struct pollfd on Linux, field for field.
        poll(reinterpret_cast<pollfd*>(pump.fds.data()), pump.fds.size(), 0);
        // The check comes even if no descriptor is ready, since a GLib timeout may be due.
        if (api.main_context_check(pump.context, pump.priority, pump.fds.data(),
                                   static_cast<gint>(pump.fds.size())) == TRUE) {
            api.main_context_dispatch(pump.context);
        }
        pump.prepared = false;
    }
    // Told before the next prepare, so that whatever this queues in GLib counts for the coming
    // wait.
    TellChanges();

    api.main_context_prepare(pump.context, &pump.priority);
    // A negative timeout means that GLib has nothing timed to wait for.
    gint timeout = -1;
    gint count = 0;
    do {
        // The query returns how many descriptors there are, even if they did not fit. With 11 of
        // them the first pass returns 11 for a room of 8, and the second pass, with room for 11,
        // ends the loop.
        pump.fds.resize(static_cast<std::size_t>(std::max(count, 8)));
        count = api.main_context_query(pump.context, pump.priority, &timeout, pump.fds.data(),
                                       static_cast<gint>(pump.fds.size()));
    } while (static_cast<std::size_t>(count) > pump.fds.size());
    // Cuts off the unused entries, so that the next poll sees only what the query filled in.
    pump.fds.resize(static_cast<std::size_t>(count));
    // GLib's set may differ from turn to turn, and a descriptor no longer in it may be closed by
    // then, so the old watches go before new ones are added.
    for (const int fd : pump.watched) {
        Fl::remove_fd(fd);
    }
    pump.watched.clear();
    for (const GPollFD& fd : pump.fds) {
        int when = 0;
        // GLib's input, output and priority conditions become FLTK's read, write and exception
        // ones. A descriptor with none of them is not watched.
        when |= (fd.events & G_IO_IN) != 0 ? FL_READ : 0;
        when |= (fd.events & G_IO_OUT) != 0 ? FL_WRITE : 0;
        when |= (fd.events & G_IO_PRI) != 0 ? FL_EXCEPT : 0;
        if (when != 0) {
            Fl::add_fd(fd.fd, when, Woken);
            pump.watched.push_back(fd.fd);
        }
    }
    // Takes back the last turn's timer if it has not fired; otherwise timers would pile up with
    // each turn.
    Fl::remove_timeout(WokenByTime);
    if (timeout >= 0) {
        // GLib counts in milliseconds and FLTK in seconds: 250 becomes 0.25. With 0 the loop comes
        // round again at once.
        Fl::add_timeout(timeout / 1000.0, WokenByTime);
    }
    pump.prepared = true;
}

void StartBridge() {
    if (running || !Load()) {
        return;
    }
    // The steps build on each other: the types before the objects, and both the root and the
    // listener functions before the bridge starts, as it asks for them.
    RegisterTypes();
    // ATK keeps these as entries of the class itself, not of an instance, so they are replaced
    // there. The reference is kept, which keeps the class loaded.
    auto* util = static_cast<AtkUtilClass*>(api.type_class_ref(api.util_get_type()));
    util->get_root = GetRoot;
    util->get_toolkit_name = GetToolkitName;
    util->get_toolkit_version = GetToolkitVersion;
    util->add_global_event_listener = AddGlobalEventListener;
    util->remove_global_event_listener = RemoveGlobalEventListener;
    // Makes objects for the forms shown so far; those shown later get theirs in
    // AccessibleFormShown.
    MakeObjects(application);

    pump.context = api.main_context_default();
    // Owned by this thread for good, so that the loop may run it.
    if (api.main_context_acquire(pump.context) == FALSE ||
        api.bridge_adaptor_init(nullptr, nullptr) != 0) {
        // With running still false, Turn is not installed and no change is told; the program goes
        // on without accessibility.
        return;
    }
    running = true;
    // FLTK calls a check on each turn of its loop, and it stays installed.
    Fl::add_check(Turn);
}

Node* FormOf(const Fl_Window& window) {
    const auto at = std::ranges::find_if(application.children,
                                         [&](const auto& form) { return form->widget == &window; });
    // Null for a window that was never shown as a form, or whose form has gone.
    return at == application.children.end() ? nullptr : at->get();
}

} // namespace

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

void AccessibleFormShown(Fl_Window& window, bool dialog) {
    // A form may be hidden and shown again; its node from the first time is kept, so that it does
    // not appear twice.
    if (FormOf(window) != nullptr) {
        return;
    }
    auto form = std::make_unique<Node>();
    form->kind = Kind::Window;
    form->widget = &window;
    form->dialog = dialog;
    form->parent = &application;
    // The controls a form has when shown are the ones it keeps.
    for (int i = 0; i < window.children(); ++i) {
        Fl_Widget* widget = window.child(i);
        auto control = std::make_unique<Node>();
        if (dynamic_cast<Fl_Button*>(widget) != nullptr) {
            control->kind = Kind::Button;
        } else if (dynamic_cast<Fl_Box*>(widget) != nullptr) {
            control->kind = Kind::Label;
        } else {
            // Other kinds of widget get no node, so an index among the children here can differ
            // from FLTK's.
            continue;
        }
        control->widget = widget;
        // Stays valid when the form is moved into the application's list below: the pointer moves,
        // the node does not.
        control->parent = form.get();
        form->children.push_back(std::move(control));
    }
    Node& added = *application.children.emplace_back(std::move(form));
    // Before the bridge runs there is nobody to tell, and StartBridge will make the objects of all
    // forms there are.
    if (running) {
        MakeObjects(added);
        // The object has to exist before it is announced. The form was appended, so its index is
        // the last one.
        api.signal_emit_by_name(application.object, "children-changed::add",
                                static_cast<guint>(application.children.size() - 1), added.object);
    }
}

void AccessibleWindowMapped() {
    // Called for windows as they are mapped, but one watch serves the whole program.
    if (watching) {
        return;
    }
    watching = true;
    WatchForAssistiveTechnology(StartBridge);
}

void AccessibleWindowFocus(Fl_Window& window, bool focused) {
    // The new window's gain may be reported before the old one's loss, so a loss clears the
    // pointer only if it still names the same window.
    if (focused) {
        keyboardWindow = &window;
    } else if (keyboardWindow == &window) {
        keyboardWindow = nullptr;
    }
}

void AccessibleFormGone(Fl_Window& window) {
    // Done even for a window without a node, so that the pointer does not outlive the window.
    if (keyboardWindow == &window) {
        keyboardWindow = nullptr;
    }
    Node* form = FormOf(window);
    if (form == nullptr) {
        return;
    }
    if (running) {
        // Read while the object still has its node; afterwards GetIndexInParent would answer -1.
        const auto index = static_cast<guint>(GetIndexInParent(form->object));
        ForEach(*form, [](Node& node) {
            // Cut off before anything is emitted: a listener that asks back during the signals
            // gets a defunct object, and no widget is read.
            reinterpret_cast<NodeObject*>(node.object)->node = nullptr;
            api.object_notify_state_change(node.object, ATK_STATE_DEFUNCT, TRUE);
        });
        api.signal_emit_by_name(application.object, "children-changed::remove", index,
                                form->object);
        // Last, as the signal above still passes the form's object. The bridge may hold references
        // of its own, so the objects can outlive this, with a null node.
        ForEach(*form, [](Node& node) { api.object_unref(node.object); });
    }
    // Deletes the form's node and with it those of its controls, so form must not be used after
    // this.
    std::erase_if(application.children, [form](const auto& node) { return node.get() == form; });
}
