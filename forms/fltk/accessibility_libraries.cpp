/*
 * Fills the header's function pointers at run time: Load expands the symbol table into one step
 * per entry, which opens the entry's library on first use and looks the function up by name.
 */
#include "accessibility_libraries.h"

#include <dlfcn.h>

#include <array>

namespace {

// Each value indexes kFileNames, so the two must keep the same order.
enum class Library { Glib, GObject, Atk, AtkBridge, Dbus };

// In the order they depend on each other.
constexpr std::array<const char*, 5> kFileNames = {"libglib-2.0.so.0", "libgobject-2.0.so.0",
                                                   "libatk-1.0.so.0", "libatk-bridge-2.0.so.0",
                                                   "libdbus-1.so.3"};

template <typename Function> bool Find(void* library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

bool AccessibilityLibraries::Load(Part part) {
    std::array<void*, kFileNames.size()> loaded{};
    const auto open = [&](Library library) {
        void*& handle = loaded[static_cast<std::size_t>(library)];
        if (handle == nullptr) {
            // RTLD_NOW makes a library with unresolvable symbols fail here rather than at a later
            // call.
            handle = dlopen(kFileNames[static_cast<std::size_t>(library)], RTLD_NOW | RTLD_LOCAL);
        }
        return handle;
    };
    bool found = true;
// After the first miss found stays false and later entries are skipped, but pointers already
// filled stay set.
#define VANTREL_FIND(symbolPart, library, function)                                                \
    if (found && part == Part::symbolPart) {                                                       \
        void* handle = open(Library::library);                                                     \
        found = handle != nullptr && Find(handle, #function, function);                            \
    }
    VANTREL_ACCESSIBILITY_SYMBOLS(VANTREL_FIND)
#undef VANTREL_FIND
    return found;
}
