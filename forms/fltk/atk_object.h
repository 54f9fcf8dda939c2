// The object wrapper: one GObject type for each kind of accessible object
// (the application, a form's window, a label, a push button, a window's
// notification), each with a class of its own and the ATK interfaces it
// has, and the instance they all make: ATK's object and the object it stands
// for (accessibility.h), read only by the callbacks of its own kind. What
// each kind says as an AtkObject (its name, children, index and states) is
// here; its interfaces are a file each (atk_interfaces.h).
#pragma once

#include "accessibility_libraries.h"

struct AtkTypes {
    GType Application = 0;
    GType Window = 0;
    GType Label = 0;
    GType Button = 0;
    GType Notification = 0;
};

// Registers the types, or finds them where a session before registered them:
// GLib's types stay for the life of the process.
AtkTypes RegisterAtkTypes(const AccessibilityLibraries& atk);

// The instance of every type.
struct AtkInstance {
    AtkObject atk;
    void* owner; // nullptr once it has gone, while the bridge may still hold the object
};

// A new object of the type, standing for owner; the caller holds its reference.
AtkObject* NewAtkObject(const AccessibilityLibraries& atk, GType type, void* owner, AtkRole role,
                        AtkObject* parent);

// What an object stands for, called only from its own kind's callbacks,
// which know what that is; nullptr once it has gone.
template <typename Owner> Owner* OwnerOf(void* object) {
    return static_cast<Owner*>(static_cast<AtkInstance*>(object)->owner);
}

// The owner goes: the object stands for nothing from then on, says so as
// defunct, and is let go.
void ReleaseAtkObject(const AccessibilityLibraries& atk, AtkObject* object);
