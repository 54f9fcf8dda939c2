// One session of assistive technology, made when it turns on and ended when
// it turns off or the program ends: everything program-wide that the
// accessible objects run on, in one object. It loads the libraries (accessibility_libraries.h),
// registers the ATK types (atk_object.h), makes the application's object,
// the root, sets up AtkUtil with the bridge's event and key listeners
// (atk_util.h), makes the objects of the forms already shown, runs GLib's
// main context from FLTK's loop (glib_pump.h) and starts the AT-SPI bridge;
// as it ends, the bridge stops and every object is let go. There is one at
// most, which the ATK callbacks, called by GObject with nothing of their
// own, reach as Current().
#pragma once

#include "accessibility_libraries.h"
#include "atk_object.h"
#include "atk_util.h"
#include "glib_pump.h"

#include <memory>

class AccessibilitySession {
public:
    AccessibilitySession();
    ~AccessibilitySession();
    AccessibilitySession(const AccessibilitySession&) = delete;
    AccessibilitySession& operator=(const AccessibilitySession&) = delete;

    // The session that runs; nullptr where none does.
    static AccessibilitySession* Current() { return current_; }

    // Whether the bridge runs: false where the libraries are missing or it
    // would not start, and the session is of no use.
    bool Running() const { return running_; }
    const AccessibilityLibraries& Atk() const { return atk_; }
    const AtkTypes& Types() const { return types_; }
    AtkObject* Root() const { return root_; }
    AtkUtilRoot& Util() { return *util_; }

private:
    // What a toolkit tells once the bridge listens: which window is active,
    // then where its focus is.
    static void AnnounceStart();

    static AccessibilitySession* current_;
    AccessibilityLibraries atk_;
    GlibPump pump_{atk_};
    AtkTypes types_;
    AtkObject* root_ = nullptr;
    std::unique_ptr<AtkUtilRoot> util_;
    bool running_ = false;
};
