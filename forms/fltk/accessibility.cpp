#include "accessibility.h"

#include "accessibility_bus.h"
#include "accessibility_libraries.h"
#include "accessible_text.h"
#include "glib_pump.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Kind { Application, Window, Label, Button, Notification };
constexpr int kKinds = 5;

// The instance of every accessible type: ATK's object, and the peer's
// object it stands for; nullptr once that has gone, while the bridge may
// still hold the ATK object.
struct Instance {
    AtkObject atk;
    Kind kind;
    AccessibleObject* owner;
};

struct Listener {
    guint signal = 0;
    gulong hook = 0;
};

struct KeyListener {
    AtkKeySnoopFunc listener = nullptr;
    gpointer data = nullptr;
};

} // namespace

// What the bridge runs on: one object for the program, with the C entry
// points that GObject, ATK and the bridge call.
struct AccessibleParts {
    AccessibilityLibraries atk;
    GlibPump pump{atk};
    std::string applicationName;
    std::string toolkitVersion = std::to_string(FL_MAJOR_VERSION) + "." +
                                 std::to_string(FL_MINOR_VERSION) + "." +
                                 std::to_string(FL_PATCH_VERSION);
    std::vector<AccessibleObject*> forms; // the application's children, once shown
    AtkObject* root = nullptr;
    GType types[kKinds] = {};
    std::vector<Listener> listeners;
    std::vector<KeyListener> keyListeners; // by id - 1; a removed one is empty
    bool watching = false;
    bool running = false;
    bool startAnnounced = false;

    static AccessibleParts& The() {
        static AccessibleParts parts;
        return parts;
    }

    static Instance* InstanceOf(void* object) { return static_cast<Instance*>(object); }
    static AccessibleObject* OwnerOf(void* object) { return InstanceOf(object)->owner; }

    void Emit(AtkObject* object, const char* signal) { atk.g_signal_emit_by_name(object, signal); }
    void TellState(AtkObject* object, AtkStateType state, bool on) {
        atk.atk_object_notify_state_change(object, state, on ? TRUE : FALSE);
    }

    AtkObject* NewObject(Kind kind, AccessibleObject* owner, AtkRole role, AtkObject* parent) {
        auto* instance =
            static_cast<Instance*>(atk.g_object_new(types[static_cast<int>(kind)], nullptr));
        instance->kind = kind;
        instance->owner = owner;
        instance->atk.role = role;
        if (parent != nullptr) {
            atk.atk_object_set_parent(&instance->atk, parent);
        }
        return &instance->atk;
    }

    // --- AtkObject --------------------------------------------------------

    static const gchar* GetName(AtkObject* object) {
        Instance* instance = InstanceOf(object);
        if (instance->kind == Kind::Application) {
            return The().applicationName.c_str();
        }
        AccessibleObject* owner = instance->owner;
        if (owner == nullptr) {
            return "";
        }
        if (instance->kind == Kind::Notification) {
            return owner->notice_.c_str();
        }
        const char* label = owner->widget_.label();
        owner->name_ = label == nullptr ? "" : label;
        return owner->name_.c_str();
    }

    // The children of the application and of each window, in order; a
    // window's notification after its controls, while it is shown.
    static std::vector<AtkObject*> Children(const Instance& instance) {
        std::vector<AtkObject*> children;
        if (instance.kind == Kind::Application) {
            for (const AccessibleObject* form : The().forms) {
                children.push_back(form->object_);
            }
        } else if (instance.kind == Kind::Window && instance.owner != nullptr) {
            for (const AccessibleObject* control : instance.owner->children_) {
                children.push_back(control->object_);
            }
            if (instance.owner->noticeShown_) {
                children.push_back(instance.owner->notification_);
            }
        }
        return children;
    }

    static gint GetChildCount(AtkObject* object) {
        return static_cast<gint>(Children(*InstanceOf(object)).size());
    }

    static AtkObject* RefChild(AtkObject* object, gint index) {
        const std::vector<AtkObject*> children = Children(*InstanceOf(object));
        if (index < 0 || static_cast<std::size_t>(index) >= children.size() ||
            children[static_cast<std::size_t>(index)] == nullptr) {
            return nullptr;
        }
        AtkObject* child = children[static_cast<std::size_t>(index)];
        The().atk.g_object_ref(child);
        return child;
    }

    static gint GetIndexInParent(AtkObject* object) {
        if (object->accessible_parent == nullptr) {
            return -1;
        }
        const std::vector<AtkObject*> siblings = Children(*InstanceOf(object->accessible_parent));
        const auto at = std::ranges::find(siblings, object);
        return at == siblings.end() ? -1 : static_cast<gint>(at - siblings.begin());
    }

    static AtkStateSet* RefStateSet(AtkObject* object) {
        AccessibilityLibraries& atk = The().atk;
        AtkStateSet* states = atk.atk_state_set_new();
        const auto add = [&](AtkStateType state) { atk.atk_state_set_add_state(states, state); };
        const Instance& instance = *InstanceOf(object);
        const AccessibleObject* owner = instance.owner;
        if (instance.kind == Kind::Application) {
            return states;
        }
        if (owner == nullptr) {
            add(ATK_STATE_DEFUNCT);
            return states;
        }
        if (instance.kind == Kind::Notification) {
            add(ATK_STATE_ENABLED);
            add(ATK_STATE_SENSITIVE);
            if (owner->noticeShown_) {
                add(ATK_STATE_VISIBLE);
                add(ATK_STATE_SHOWING);
            }
            return states;
        }
        const Fl_Widget& widget = owner->widget_;
        if (widget.active_r()) {
            add(ATK_STATE_ENABLED);
            add(ATK_STATE_SENSITIVE);
        }
        if (widget.visible_r()) {
            add(ATK_STATE_VISIBLE);
            add(ATK_STATE_SHOWING);
        }
        if (instance.kind == Kind::Window && owner->active_) {
            add(ATK_STATE_ACTIVE);
        }
        if (instance.kind == Kind::Button) {
            add(ATK_STATE_FOCUSABLE);
            if (owner->focused_) {
                add(ATK_STATE_FOCUSED);
            }
        }
        return states;
    }

    static void InitObjectClass(gpointer klass, gpointer /*data*/) {
        auto* objects = static_cast<AtkObjectClass*>(klass);
        objects->get_name = GetName;
        objects->get_n_children = GetChildCount;
        objects->ref_child = RefChild;
        objects->get_index_in_parent = GetIndexInParent;
        objects->ref_state_set = RefStateSet;
    }

    // --- AtkComponent: the place on the screen ------------------------------

    static Fl_Widget* WidgetOf(void* object) {
        const Instance& instance = *InstanceOf(object);
        if (instance.owner == nullptr) {
            return nullptr;
        }
        // A notification stands where the label it tells of does.
        return instance.kind == Kind::Notification ? instance.owner->noticeSource_
                                                   : &instance.owner->widget_;
    }

    static bool IsWindow(const Fl_Widget& widget) { return widget.type() >= FL_WINDOW; }

    // Where a point of the widget's window is, in coordinates.
    static void Origin(const Fl_Widget& widget, AtkCoordType coordinates, int& x, int& y) {
        x = y = 0;
        Fl_Window* window = IsWindow(widget)
                                ? static_cast<Fl_Window*>(const_cast<Fl_Widget*>(&widget))
                                : widget.window();
        if (coordinates == ATK_XY_SCREEN && window != nullptr) {
            x = window->x_root();
            y = window->y_root();
        }
    }

    static void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                           AtkCoordType coordinates) {
        *x = *y = *width = *height = 0;
        Fl_Widget* widget = WidgetOf(component);
        if (widget == nullptr) {
            return;
        }
        Origin(*widget, coordinates, *x, *y);
        *width = widget->w();
        *height = widget->h();
        // A control's place is in its window, the parent it is read against.
        if (!IsWindow(*widget)) {
            *x += widget->x();
            *y += widget->y();
        }
    }

    static gboolean GrabFocus(AtkComponent* component) {
        const Instance& instance = *InstanceOf(component);
        return instance.owner != nullptr && instance.kind == Kind::Button &&
                       instance.owner->widget_.take_focus() != 0
                   ? TRUE
                   : FALSE;
    }

    static void InitComponent(gpointer iface, gpointer /*data*/) {
        auto* component = static_cast<AtkComponentIface*>(iface);
        component->get_extents = GetExtents;
        component->grab_focus = GrabFocus;
    }

    // --- AtkAction: the buttons' click ------------------------------------

    // What a mouse click on the button does: it takes the focus and clicks,
    // if it is still there and enabled by the time the loop comes to it.
    static void ClickLater(void* object) {
        const Instance& instance = *InstanceOf(object);
        if (instance.owner != nullptr && instance.owner->widget_.active_r()) {
            instance.owner->widget_.take_focus();
            instance.owner->widget_.do_callback();
        }
        The().atk.g_object_unref(object);
    }

    static gboolean DoAction(AtkAction* action, gint index) {
        const Instance& instance = *InstanceOf(action);
        if (instance.owner == nullptr || index != 0 || !instance.owner->widget_.active_r()) {
            return FALSE;
        }
        // The caller is not kept waiting while the click's handler runs, and
        // the handler runs from FLTK's loop, as for a mouse click.
        The().atk.g_object_ref(action);
        Fl::add_timeout(0.0, ClickLater, action);
        return TRUE;
    }

    static gint GetActionCount(AtkAction* /*action*/) { return 1; }

    static const gchar* GetActionName(AtkAction* /*action*/, gint index) {
        return index == 0 ? "click" : nullptr;
    }

    static void InitAction(gpointer iface, gpointer /*data*/) {
        auto* action = static_cast<AtkActionIface*>(iface);
        action->do_action = DoAction;
        action->get_n_actions = GetActionCount;
        action->get_name = GetActionName;
    }

    // --- AtkText: a control's caption ---------------------------------------

    static std::string CaptionOf(void* text) {
        Fl_Widget* widget = WidgetOf(text);
        return widget == nullptr || widget->label() == nullptr ? std::string()
                                                               : std::string(widget->label());
    }

    static gchar* Copy(const std::string& text) { return The().atk.g_strdup(text.c_str()); }

    static gchar* GetText(AtkText* text, gint start, gint end) {
        return Copy(Characters(CaptionOf(text), {start, end}));
    }

    static gint GetCharacterCount(AtkText* text) { return CharacterCount(CaptionOf(text)); }

    static gunichar GetCharacterAt(AtkText* text, gint offset) {
        return CharacterAt(CaptionOf(text), offset);
    }

    static TextUnit UnitOf(AtkTextBoundary boundary) {
        switch (boundary) {
        case ATK_TEXT_BOUNDARY_CHAR:
            return TextUnit::Character;
        case ATK_TEXT_BOUNDARY_WORD_START:
            return TextUnit::WordStart;
        case ATK_TEXT_BOUNDARY_WORD_END:
            return TextUnit::WordEnd;
        case ATK_TEXT_BOUNDARY_SENTENCE_START:
            return TextUnit::SentenceStart;
        case ATK_TEXT_BOUNDARY_SENTENCE_END:
            return TextUnit::SentenceEnd;
        case ATK_TEXT_BOUNDARY_LINE_START:
            return TextUnit::LineStart;
        case ATK_TEXT_BOUNDARY_LINE_END:
            return TextUnit::LineEnd;
        }
        return TextUnit::Character;
    }

    static gchar* Cut(AtkText* text, TextRange (*unit)(std::string_view, int, TextUnit),
                      gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
        const std::string caption = CaptionOf(text);
        const TextRange range = unit(caption, offset, UnitOf(boundary));
        *start = range.Start;
        *end = range.End;
        return Copy(Characters(caption, range));
    }

    static gchar* GetTextAt(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                            gint* end) {
        return Cut(text, UnitAt, offset, boundary, start, end);
    }
    static gchar* GetTextBefore(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                                gint* end) {
        return Cut(text, UnitBefore, offset, boundary, start, end);
    }
    static gchar* GetTextAfter(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                               gint* end) {
        return Cut(text, UnitAfter, offset, boundary, start, end);
    }

    static gchar* GetStringAt(AtkText* text, gint offset, AtkTextGranularity granularity,
                              gint* start, gint* end) {
        AtkTextBoundary boundary = ATK_TEXT_BOUNDARY_CHAR;
        switch (granularity) {
        case ATK_TEXT_GRANULARITY_CHAR:
            break;
        case ATK_TEXT_GRANULARITY_WORD:
            boundary = ATK_TEXT_BOUNDARY_WORD_START;
            break;
        case ATK_TEXT_GRANULARITY_SENTENCE:
            boundary = ATK_TEXT_BOUNDARY_SENTENCE_START;
            break;
        case ATK_TEXT_GRANULARITY_LINE:
        case ATK_TEXT_GRANULARITY_PARAGRAPH:
            boundary = ATK_TEXT_BOUNDARY_LINE_START;
            break;
        }
        return GetTextAt(text, offset, boundary, start, end);
    }

    static void Place(void* text, const TextBox& box, AtkCoordType coordinates, gint* x, gint* y,
                      gint* width, gint* height) {
        *x = *y = *width = *height = 0;
        Fl_Widget* widget = WidgetOf(text);
        if (widget == nullptr || box.Width == 0) {
            return;
        }
        Origin(*widget, coordinates, *x, *y);
        *x += box.X;
        *y += box.Y;
        *width = box.Width;
        *height = box.Height;
    }

    static void GetCharacterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* width,
                                    gint* height, AtkCoordType coordinates) {
        Fl_Widget* widget = WidgetOf(text);
        const bool inside = offset >= 0 && offset < GetCharacterCount(text);
        Place(text, widget != nullptr && inside ? CharacterBox(*widget, offset) : TextBox{},
              coordinates, x, y, width, height);
    }

    static void GetRangeExtents(AtkText* text, gint start, gint end, AtkCoordType coordinates,
                                AtkTextRectangle* rectangle) {
        Fl_Widget* widget = WidgetOf(text);
        const int count = GetCharacterCount(text);
        const TextRange range{std::clamp(start, 0, count),
                              end < 0 ? count : std::clamp(end, 0, count)};
        Place(text, widget != nullptr ? RangeBox(*widget, range) : TextBox{}, coordinates,
              &rectangle->x, &rectangle->y, &rectangle->width, &rectangle->height);
    }

    static gint GetOffsetAtPoint(AtkText* text, gint x, gint y, AtkCoordType coordinates) {
        Fl_Widget* widget = WidgetOf(text);
        if (widget == nullptr) {
            return -1;
        }
        int left = 0, top = 0;
        Origin(*widget, coordinates, left, top);
        return CharacterAtPoint(*widget, x - left, y - top);
    }

    // The caption cannot be selected, and has no caret but at its start.
    static gint GetCaretOffset(AtkText* /*text*/) { return 0; }
    static gint GetSelectionCount(AtkText* /*text*/) { return 0; }

    static void InitText(gpointer iface, gpointer /*data*/) {
        auto* text = static_cast<AtkTextIface*>(iface);
        text->get_text = GetText;
        text->get_character_count = GetCharacterCount;
        text->get_character_at_offset = GetCharacterAt;
        text->get_text_at_offset = GetTextAt;
        text->get_text_before_offset = GetTextBefore;
        text->get_text_after_offset = GetTextAfter;
        text->get_string_at_offset = GetStringAt;
        text->get_character_extents = GetCharacterExtents;
        text->get_range_extents = GetRangeExtents;
        text->get_offset_at_point = GetOffsetAtPoint;
        text->get_caret_offset = GetCaretOffset;
        text->get_n_selections = GetSelectionCount;
    }

    // --- AtkUtil: the root, the toolkit, and the bridge's listeners ---------

    static AtkObject* GetRoot() { return The().root; }
    static const gchar* GetToolkitName() { return "FLTK"; }
    static const gchar* GetToolkitVersion() { return The().toolkitVersion.c_str(); }

    // The bridge names what it listens to "Toolkit:Type:signal"; each becomes
    // an emission hook on that signal of that type. The older "window:..."
    // names are not ours: windows emit AtkWindow's signals.
    static guint AddGlobalEventListener(GSignalEmissionHook listener, const gchar* eventType) {
        AccessibleParts& parts = The();
        const std::string_view name(eventType);
        const std::size_t first = name.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : name.find(':', first + 1);
        if (second == std::string_view::npos) {
            return 0;
        }
        const std::string type(name.substr(first + 1, second - first - 1));
        const std::string signalName(name.substr(second + 1));
        const GType owner = parts.atk.g_type_from_name(type.c_str());
        const guint signal = owner == 0 ? 0 : parts.atk.g_signal_lookup(signalName.c_str(), owner);
        if (signal == 0) {
            return 0;
        }
        parts.listeners.push_back(
            {signal, parts.atk.g_signal_add_emission_hook(signal, 0, listener, nullptr, nullptr)});
        // The bridge hooks the signals once it has heard what screen readers
        // listen to, and drops what is told before; the start is told after.
        if (!parts.startAnnounced) {
            parts.startAnnounced = true;
            parts.atk.g_idle_add_full(G_PRIORITY_LOW, AnnounceStart, nullptr, nullptr);
        }
        return static_cast<guint>(parts.listeners.size());
    }

    static void RemoveGlobalEventListener(guint id) {
        AccessibleParts& parts = The();
        if (id == 0 || id > parts.listeners.size() || parts.listeners[id - 1].hook == 0) {
            return;
        }
        Listener& listener = parts.listeners[id - 1];
        parts.atk.g_signal_remove_emission_hook(listener.signal, listener.hook);
        listener.hook = 0;
    }

    static guint AddKeyEventListener(AtkKeySnoopFunc listener, gpointer data) {
        AccessibleParts& parts = The();
        parts.keyListeners.push_back({listener, data});
        return static_cast<guint>(parts.keyListeners.size());
    }

    static void RemoveKeyEventListener(guint id) {
        AccessibleParts& parts = The();
        if (id != 0 && id <= parts.keyListeners.size()) {
            parts.keyListeners[id - 1] = {};
        }
    }

    // --- Starting -----------------------------------------------------------

    void RegisterTypes() {
        const GType parent = atk.atk_object_get_type();
        GTypeInfo info{};
        info.class_size = sizeof(AtkObjectClass);
        info.class_init = InitObjectClass;
        info.instance_size = sizeof(Instance);
        const char* names[kKinds] = {"VantrelApplication", "VantrelWindow", "VantrelLabel",
                                     "VantrelButton", "VantrelNotification"};
        for (int kind = 0; kind < kKinds; ++kind) {
            types[kind] =
                atk.g_type_register_static(parent, names[kind], &info, static_cast<GTypeFlags>(0));
        }
        const GInterfaceInfo component{InitComponent, nullptr, nullptr};
        const GInterfaceInfo action{InitAction, nullptr, nullptr};
        const GInterfaceInfo text{InitText, nullptr, nullptr};
        const GInterfaceInfo window{nullptr, nullptr, nullptr};
        const auto add = [&](Kind kind, GType iface, const GInterfaceInfo& with) {
            atk.g_type_add_interface_static(types[static_cast<int>(kind)], iface, &with);
        };
        add(Kind::Window, atk.atk_component_get_type(), component);
        add(Kind::Window, atk.atk_window_get_type(), window);
        add(Kind::Label, atk.atk_component_get_type(), component);
        add(Kind::Label, atk.atk_text_get_type(), text);
        add(Kind::Button, atk.atk_component_get_type(), component);
        add(Kind::Button, atk.atk_action_get_type(), action);
        add(Kind::Notification, atk.atk_component_get_type(), component);
    }

    static void Start() {
        AccessibleParts& parts = The();
        if (parts.running || !parts.atk.Load(AccessibilityLibraries::Part::Bridge)) {
            return;
        }
        parts.RegisterTypes();
        auto* util =
            static_cast<AtkUtilClass*>(parts.atk.g_type_class_ref(parts.atk.atk_util_get_type()));
        util->get_root = GetRoot;
        util->get_toolkit_name = GetToolkitName;
        util->get_toolkit_version = GetToolkitVersion;
        util->add_global_event_listener = AddGlobalEventListener;
        util->remove_global_event_listener = RemoveGlobalEventListener;
        util->add_key_event_listener = AddKeyEventListener;
        util->remove_key_event_listener = RemoveKeyEventListener;
        parts.root = parts.NewObject(Kind::Application, nullptr, ATK_ROLE_APPLICATION, nullptr);
        for (AccessibleObject* form : parts.forms) {
            form->MakeObjects();
        }
        if (!parts.pump.Start() || parts.atk.atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
            return;
        }
        parts.running = true;
    }

    // What a toolkit tells once it is on the bus: which window is active,
    // then where its focus is.
    static gboolean AnnounceStart(gpointer /*data*/) {
        for (AccessibleObject* form : The().forms) {
            if (form->active_) {
                form->ActiveChanged(true);
            }
        }
        return FALSE;
    }

    // The focus is told once the handler that moved it has finished, so
    // that what else it changed (a new status, say) is told first, as GTK
    // tells it; and only if it is still there.
    static void TellFocusLater(void* object) {
        AccessibleParts& parts = The();
        auto* atk = static_cast<AtkObject*>(object);
        const AccessibleObject* owner = OwnerOf(atk);
        if (owner != nullptr && owner->focused_) {
            parts.TellState(atk, ATK_STATE_FOCUSED, true);
            parts.atk.atk_focus_tracker_notify(atk);
        }
        parts.atk.g_object_unref(atk);
    }

    // --- Keys ---------------------------------------------------------------

    // A key as GTK hands it to ATK: its key symbol, the modifiers' state and
    // the key's code as the display gives them, and as its string the
    // character it types, or the symbol's name for a key that types none.
    bool Snoop(const XKeyEvent& key) {
        XKeyEvent copy = key;
        char typed[16] = {};
        KeySym symbol = NoSymbol;
        const int length = XLookupString(&copy, typed, sizeof typed - 1, &symbol, nullptr);
        const bool printable =
            length == 1 && (std::isgraph(static_cast<unsigned char>(typed[0])) != 0 ||
                            (key.state & ControlMask) != 0);
        const char* name = XKeysymToString(symbol);
        std::string string = printable ? std::string(typed, 1) : name == nullptr ? "" : name;
        AtkKeyEventStruct event{};
        event.type = key.type == KeyPress ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
        event.state = key.state;
        event.keyval = static_cast<guint>(symbol);
        event.length = static_cast<gint>(string.size());
        event.string = string.data();
        event.keycode = static_cast<guint16>(key.keycode);
        event.timestamp = static_cast<guint32>(key.time);
        bool consumed = false;
        // A copy: a listener may add or remove listeners.
        const std::vector<KeyListener> listening = keyListeners;
        for (const KeyListener& listener : listening) {
            if (listener.listener != nullptr && listener.listener(&event, listener.data) != 0) {
                consumed = true;
            }
        }
        return consumed;
    }
};

namespace {

AccessibleParts& Parts() { return AccessibleParts::The(); }

AtkRole AtkRoleOf(AccessibleObject::Role role) {
    switch (role) {
    case AccessibleObject::Role::Frame:
        return ATK_ROLE_FRAME;
    case AccessibleObject::Role::Dialog:
        return ATK_ROLE_DIALOG;
    case AccessibleObject::Role::Label:
        return ATK_ROLE_LABEL;
    case AccessibleObject::Role::PushButton:
        return ATK_ROLE_PUSH_BUTTON;
    }
    return ATK_ROLE_UNKNOWN;
}

Kind KindOf(AccessibleObject::Role role) {
    switch (role) {
    case AccessibleObject::Role::Frame:
    case AccessibleObject::Role::Dialog:
        return Kind::Window;
    case AccessibleObject::Role::Label:
        return Kind::Label;
    case AccessibleObject::Role::PushButton:
        return Kind::Button;
    }
    return Kind::Label;
}

} // namespace

AccessibleObject::AccessibleObject(Role role, Fl_Window& window)
    : role_(role), widget_(window), parent_(nullptr) {}

AccessibleObject::AccessibleObject(Role role, Fl_Widget& control, AccessibleObject& form)
    : role_(role), widget_(control), parent_(&form) {
    form.children_.push_back(this);
    if (form.object_ != nullptr) {
        MakeObjects();
        Parts().atk.g_signal_emit_by_name(form.object_, "children-changed::add",
                                          static_cast<guint>(form.children_.size() - 1), object_);
    }
}

AccessibleObject::~AccessibleObject() {
    AccessibleParts& parts = Parts();
    for (AccessibleObject* child : children_) {
        child->parent_ = nullptr;
    }
    if (parent_ != nullptr && parent_->noticeSource_ == &widget_) {
        parent_->noticeSource_ = nullptr;
    }
    std::vector<AccessibleObject*>& siblings =
        parent_ != nullptr ? parent_->children_ : parts.forms;
    const auto at = std::ranges::find(siblings, this);
    const auto index = static_cast<guint>(at - siblings.begin());
    const bool listed = at != siblings.end();
    if (listed) {
        siblings.erase(at);
    }
    if (object_ == nullptr) {
        return;
    }
    AtkObject* objects[] = {object_, notification_};
    for (AtkObject* object : objects) {
        if (object != nullptr) {
            AccessibleParts::InstanceOf(object)->owner = nullptr;
            parts.TellState(object, ATK_STATE_DEFUNCT, true);
        }
    }
    AtkObject* parent = parent_ != nullptr ? parent_->object_ : parts.root;
    if (listed && parent != nullptr) {
        parts.atk.g_signal_emit_by_name(parent, "children-changed::remove", index, object_);
    }
    for (AtkObject* object : objects) {
        if (object != nullptr) {
            parts.atk.g_object_unref(object);
        }
    }
}

void AccessibleObject::MakeObjects() {
    AccessibleParts& parts = Parts();
    AtkObject* parent = parent_ != nullptr ? parent_->object_ : parts.root;
    object_ = parts.NewObject(KindOf(role_), this, AtkRoleOf(role_), parent);
    for (AccessibleObject* child : children_) {
        child->MakeObjects();
    }
}

bool AccessibleObject::OnScreen() const {
    return widget_.type() >= FL_WINDOW && static_cast<Fl_Window&>(widget_).shown() != 0 &&
           widget_.visible() != 0;
}

void AccessibleObject::CaptionChanged(const std::string& old) {
    AccessibleParts& parts = Parts();
    if (object_ == nullptr || !parts.running) {
        return;
    }
    const std::string caption = widget_.label() == nullptr ? "" : widget_.label();
    if (caption == old) {
        return;
    }
    if (role_ == Role::Label) {
        parts.atk.g_signal_emit_by_name(object_, "text-remove", 0, CharacterCount(old),
                                        old.c_str());
    }
    parts.atk.g_object_notify(reinterpret_cast<GObject*>(object_), "accessible-name");
    if (role_ == Role::Label) {
        parts.atk.g_signal_emit_by_name(object_, "text-insert", 0, CharacterCount(caption),
                                        caption.c_str());
    }
    if (role_ == Role::Label && parent_ != nullptr && parent_->OnScreen()) {
        parent_->Notify(caption, widget_);
    }
}

void AccessibleObject::Notify(const std::string& caption, Fl_Widget& source) {
    AccessibleParts& parts = Parts();
    HideNotice();
    if (notification_ == nullptr) {
        notification_ = parts.NewObject(Kind::Notification, this, ATK_ROLE_NOTIFICATION, object_);
    }
    notice_ = caption;
    noticeSource_ = &source;
    noticeShown_ = true;
    parts.atk.g_signal_emit_by_name(object_, "children-changed::add",
                                    static_cast<guint>(children_.size()), notification_);
    parts.TellState(notification_, ATK_STATE_SHOWING, true);
}

void AccessibleObject::HideNotice() {
    if (!noticeShown_) {
        return;
    }
    AccessibleParts& parts = Parts();
    noticeShown_ = false;
    parts.TellState(notification_, ATK_STATE_SHOWING, false);
    parts.atk.g_signal_emit_by_name(object_, "children-changed::remove",
                                    static_cast<guint>(children_.size()), notification_);
}

void AccessibleObject::EnabledChanged() {
    AccessibleParts& parts = Parts();
    if (object_ == nullptr || !parts.running) {
        return;
    }
    const bool enabled = widget_.active_r() != 0;
    parts.TellState(object_, ATK_STATE_ENABLED, enabled);
    parts.TellState(object_, ATK_STATE_SENSITIVE, enabled);
}

void AccessibleObject::FocusChanged(bool focused) {
    AccessibleParts& parts = Parts();
    focused_ = focused;
    if (object_ == nullptr || !parts.running) {
        return;
    }
    if (!focused) {
        parts.TellState(object_, ATK_STATE_FOCUSED, false);
        return;
    }
    parts.atk.g_object_ref(object_);
    Fl::add_timeout(0.0, AccessibleParts::TellFocusLater, object_);
}

void AccessibleObject::Shown() {
    AccessibleParts& parts = Parts();
    if (listed_) {
        return;
    }
    listed_ = true;
    parts.forms.push_back(this);
    if (parts.running) {
        MakeObjects();
        parts.atk.g_signal_emit_by_name(parts.root, "children-changed::add",
                                        static_cast<guint>(parts.forms.size() - 1), object_);
    }
}

void AccessibleObject::Mapped() {
    AccessibleParts& parts = Parts();
    if (parts.watching) {
        return;
    }
    parts.watching = true;
    WatchForAssistiveTechnology(AccessibleParts::Start);
}

void AccessibleObject::ActiveChanged(bool active) {
    AccessibleParts& parts = Parts();
    active_ = active;
    if (object_ == nullptr || !parts.running) {
        return;
    }
    parts.TellState(object_, ATK_STATE_ACTIVE, active);
    parts.Emit(object_, active ? "activate" : "deactivate");
    if (!active) {
        return;
    }
    // A window that becomes active says again where its focus is.
    for (AccessibleObject* control : children_) {
        if (control->focused_) {
            control->FocusChanged(true);
        }
    }
}

void NameAccessibleApplication(const std::string& name) {
    // The name the desktop knows the program by: its windows' WM_CLASS
    // class, which FLTK makes from the title by capitalising it.
    std::string& applicationName = Parts().applicationName;
    applicationName = name;
    if (!applicationName.empty()) {
        applicationName[0] =
            static_cast<char>(std::toupper(static_cast<unsigned char>(applicationName[0])));
    }
}

bool AccessibleKeyConsumed(int event) {
    AccessibleParts& parts = Parts();
    if (!parts.running || parts.keyListeners.empty() || fl_xevent == nullptr ||
        (event != FL_KEYDOWN && event != FL_KEYUP) ||
        (fl_xevent->type != KeyPress && fl_xevent->type != KeyRelease)) {
        return false;
    }
    return parts.Snoop(fl_xevent->xkey);
}

void AccessibleInput() {
    for (AccessibleObject* form : Parts().forms) {
        form->HideNotice();
    }
}
