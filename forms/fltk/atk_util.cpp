#include "atk_util.h"

#include <FL/Enumerations.H>
#include <FL/x.H>

#include <cctype>
#include <string_view>

AtkUtilRoot* AtkUtilRoot::current_ = nullptr;

AtkUtilRoot::AtkUtilRoot(const AccessibilityLibraries& atk, AtkObject* root, void (*listening)())
    : atk_(atk), root_(root), listening_(listening),
      toolkitVersion_(std::to_string(FL_MAJOR_VERSION) + "." + std::to_string(FL_MINOR_VERSION) +
                      "." + std::to_string(FL_PATCH_VERSION)) {
    current_ = this;
    // ATK reads the root from the base class itself.
    util_ = static_cast<AtkUtilClass*>(atk_.g_type_class_ref(atk_.atk_util_get_type()));
    util_->get_root = GetRoot;
    util_->get_toolkit_name = GetToolkitName;
    util_->get_toolkit_version = GetToolkitVersion;
    util_->add_global_event_listener = AddGlobalEventListener;
    util_->remove_global_event_listener = RemoveGlobalEventListener;
    util_->add_key_event_listener = AddKeyEventListener;
    util_->remove_key_event_listener = RemoveKeyEventListener;
}

AtkUtilRoot::~AtkUtilRoot() {
    for (std::size_t id = 1; id <= listeners_.size(); ++id) {
        RemoveGlobalEventListener(static_cast<guint>(id));
    }
    if (announce_ != 0) {
        atk_.g_source_remove(announce_);
    }
    util_->get_root = nullptr;
    util_->get_toolkit_name = nullptr;
    util_->get_toolkit_version = nullptr;
    util_->add_global_event_listener = nullptr;
    util_->remove_global_event_listener = nullptr;
    util_->add_key_event_listener = nullptr;
    util_->remove_key_event_listener = nullptr;
    atk_.g_type_class_unref(util_);
    current_ = nullptr;
}

AtkObject* AtkUtilRoot::GetRoot() { return current_ == nullptr ? nullptr : current_->root_; }
const gchar* AtkUtilRoot::GetToolkitName() { return "FLTK"; }
const gchar* AtkUtilRoot::GetToolkitVersion() { return current_->toolkitVersion_.c_str(); }

// The bridge names what it listens to "Toolkit:Type:signal"; each becomes an
// emission hook on that signal of that type. The older "window:..." names
// are not ours: windows emit AtkWindow's signals.
guint AtkUtilRoot::AddGlobalEventListener(GSignalEmissionHook listener, const gchar* eventType) {
    AtkUtilRoot& root = *current_;
    const std::string_view name(eventType);
    const std::size_t first = name.find(':');
    const std::size_t second = first == std::string_view::npos ? first : name.find(':', first + 1);
    if (second == std::string_view::npos) {
        return 0;
    }
    const std::string type(name.substr(first + 1, second - first - 1));
    const std::string signalName(name.substr(second + 1));
    const GType owner = root.atk_.g_type_from_name(type.c_str());
    const guint signal = owner == 0 ? 0 : root.atk_.g_signal_lookup(signalName.c_str(), owner);
    if (signal == 0) {
        return 0;
    }
    root.listeners_.push_back(
        {signal, root.atk_.g_signal_add_emission_hook(signal, 0, listener, nullptr, nullptr)});
    // The bridge hooks the signals once it has heard what screen readers
    // listen to, and drops what is told before; the start is told after.
    if (root.listening_ != nullptr && root.announce_ == 0) {
        root.announce_ = root.atk_.g_idle_add_full(G_PRIORITY_LOW, Listening, &root, nullptr);
    }
    return static_cast<guint>(root.listeners_.size());
}

gboolean AtkUtilRoot::Listening(gpointer self) {
    auto& root = *static_cast<AtkUtilRoot*>(self);
    root.announce_ = 0;
    void (*listening)() = root.listening_;
    root.listening_ = nullptr;
    listening();
    return FALSE;
}

void AtkUtilRoot::RemoveGlobalEventListener(guint id) {
    AtkUtilRoot& root = *current_;
    if (id == 0 || id > root.listeners_.size() || root.listeners_[id - 1].hook == 0) {
        return;
    }
    Listener& listener = root.listeners_[id - 1];
    root.atk_.g_signal_remove_emission_hook(listener.signal, listener.hook);
    listener.hook = 0;
}

guint AtkUtilRoot::AddKeyEventListener(AtkKeySnoopFunc listener, gpointer data) {
    current_->keyListeners_.push_back({listener, data});
    return static_cast<guint>(current_->keyListeners_.size());
}

void AtkUtilRoot::RemoveKeyEventListener(guint id) {
    if (id != 0 && id <= current_->keyListeners_.size()) {
        current_->keyListeners_[id - 1] = {};
    }
}

bool AtkUtilRoot::KeysListened() const { return !keyListeners_.empty(); }

// Its key symbol, the modifiers' state and the key's code as the display
// gives them, and as its string the character it types, or the symbol's
// name for a key that types none.
bool AtkUtilRoot::KeyConsumed(const XKeyEvent& key) {
    XKeyEvent copy = key;
    char typed[16] = {};
    KeySym symbol = NoSymbol;
    const int length = XLookupString(&copy, typed, sizeof typed - 1, &symbol, nullptr);
    const bool printable =
        length == 1 &&
        (std::isgraph(static_cast<unsigned char>(typed[0])) != 0 || (key.state & ControlMask) != 0);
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
    const std::vector<KeyListener> listening = keyListeners_;
    for (const KeyListener& listener : listening) {
        if (listener.listener != nullptr && listener.listener(&event, listener.data) != 0) {
            consumed = true;
        }
    }
    return consumed;
}
