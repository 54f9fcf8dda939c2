// The Util root: what ATK asks of the toolkit as a whole, answered from one
// object while it lives: the root (the application's object), the toolkit's
// name and version (FLTK's), the bridge's event listeners, each an emission
// hook on the signal it names, and its key listeners, which hear every key
// the program is given before any control does.
#pragma once

#include "accessibility_libraries.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

class AtkUtilRoot {
public:
    // AtkUtil's class answers from this from now on. listening is called
    // once, when the bridge has begun to listen.
    AtkUtilRoot(const AccessibilityLibraries& atk, AtkObject* root, void (*listening)());
    // Its hooks are removed, and AtkUtil answers nothing.
    ~AtkUtilRoot();
    AtkUtilRoot(const AtkUtilRoot&) = delete;
    AtkUtilRoot& operator=(const AtkUtilRoot&) = delete;

    bool KeysListened() const;
    // Hands a key to the key listeners, as GTK hands it to ATK: whether one
    // consumed it.
    bool KeyConsumed(const XKeyEvent& key);

private:
    struct Listener {
        guint signal = 0;
        gulong hook = 0;
    };
    struct KeyListener {
        AtkKeySnoopFunc listener = nullptr;
        gpointer data = nullptr;
    };

    static AtkObject* GetRoot();
    static const gchar* GetToolkitName();
    static const gchar* GetToolkitVersion();
    static guint AddGlobalEventListener(GSignalEmissionHook listener, const gchar* eventType);
    static void RemoveGlobalEventListener(guint id);
    static guint AddKeyEventListener(AtkKeySnoopFunc listener, gpointer data);
    static void RemoveKeyEventListener(guint id);
    static gboolean Listening(gpointer self);

    static AtkUtilRoot* current_;
    const AccessibilityLibraries& atk_;
    AtkObject* root_;
    void (*listening_)();
    AtkUtilClass* util_ = nullptr;
    std::string toolkitVersion_;
    std::vector<Listener> listeners_;       // by id - 1; a removed one is empty
    std::vector<KeyListener> keyListeners_; // as listeners_
    guint announce_ = 0;                    // GLib's idle source, while it waits
};
