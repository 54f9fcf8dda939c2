// The libraries that assistive technology needs, found at run time: GLib,
// GObject, ATK and the AT-SPI bridge for the accessible objects
// (accessibility.h), and libdbus for asking the session bus whether
// assistive technology is on (accessibility_bus.h). One table names every
// function either of them calls; each loads only its own part, and where a
// library or one of its functions is missing, that part is not there at all.
//
// The headers give the libraries' types and layouts only: every function is
// called through these pointers, and no macro of theirs that calls one is
// used. ATK marks its focus tracker and key snooping deprecated, yet the
// bridge turns only what it is told through them into the focus events and
// the key events that screen readers follow.
#pragma once

#define ATK_DISABLE_DEPRECATION_WARNINGS
#include <atk-bridge.h>
#include <atk/atk.h>
#include <dbus/dbus.h>

// GLib's macro of the same name casts its result through typeof; called
// through the pointer, it is the function itself.
#undef g_object_ref

// X(part, library, function)
#define VANTREL_ACCESSIBILITY_SYMBOLS(X)                                                           \
    X(Bridge, GObject, g_type_register_static)                                                     \
    X(Bridge, GObject, g_type_add_interface_static)                                                \
    X(Bridge, GObject, g_type_class_ref)                                                           \
    X(Bridge, GObject, g_type_class_unref)                                                         \
    X(Bridge, GObject, g_type_from_name)                                                           \
    X(Bridge, GObject, g_object_new)                                                               \
    X(Bridge, GObject, g_object_ref)                                                               \
    X(Bridge, GObject, g_object_unref)                                                             \
    X(Bridge, GObject, g_object_notify)                                                            \
    X(Bridge, GObject, g_signal_lookup)                                                            \
    X(Bridge, GObject, g_signal_add_emission_hook)                                                 \
    X(Bridge, GObject, g_signal_remove_emission_hook)                                              \
    X(Bridge, GObject, g_signal_emit_by_name)                                                      \
    X(Bridge, Glib, g_strdup)                                                                      \
    X(Bridge, Glib, g_idle_add_full)                                                               \
    X(Bridge, Glib, g_source_remove)                                                               \
    X(Bridge, Glib, g_main_context_default)                                                        \
    X(Bridge, Glib, g_main_context_acquire)                                                        \
    X(Bridge, Glib, g_main_context_release)                                                        \
    X(Bridge, Glib, g_main_context_prepare)                                                        \
    X(Bridge, Glib, g_main_context_query)                                                          \
    X(Bridge, Glib, g_main_context_check)                                                          \
    X(Bridge, Glib, g_main_context_dispatch)                                                       \
    X(Bridge, Atk, atk_object_get_type)                                                            \
    X(Bridge, Atk, atk_util_get_type)                                                              \
    X(Bridge, Atk, atk_component_get_type)                                                         \
    X(Bridge, Atk, atk_action_get_type)                                                            \
    X(Bridge, Atk, atk_text_get_type)                                                              \
    X(Bridge, Atk, atk_window_get_type)                                                            \
    X(Bridge, Atk, atk_object_set_parent)                                                          \
    X(Bridge, Atk, atk_object_notify_state_change)                                                 \
    X(Bridge, Atk, atk_state_set_new)                                                              \
    X(Bridge, Atk, atk_state_set_add_state)                                                        \
    X(Bridge, Atk, atk_focus_tracker_notify)                                                       \
    X(Bridge, AtkBridge, atk_bridge_adaptor_init)                                                  \
    X(Bridge, AtkBridge, atk_bridge_adaptor_cleanup)                                               \
    X(Bus, Dbus, dbus_error_init)                                                                  \
    X(Bus, Dbus, dbus_error_free)                                                                  \
    X(Bus, Dbus, dbus_address_escape_value)                                                        \
    X(Bus, Dbus, dbus_free)                                                                        \
    X(Bus, Dbus, dbus_connection_open_private)                                                     \
    X(Bus, Dbus, dbus_connection_set_exit_on_disconnect)                                           \
    X(Bus, Dbus, dbus_connection_set_watch_functions)                                              \
    X(Bus, Dbus, dbus_connection_add_filter)                                                       \
    X(Bus, Dbus, dbus_connection_dispatch)                                                         \
    X(Bus, Dbus, dbus_connection_set_dispatch_status_function)                                     \
    X(Bus, Dbus, dbus_bus_add_match)                                                               \
    X(Bus, Dbus, dbus_watch_get_enabled)                                                           \
    X(Bus, Dbus, dbus_connection_send)                                                             \
    X(Bus, Dbus, dbus_connection_close)                                                            \
    X(Bus, Dbus, dbus_connection_unref)                                                            \
    X(Bus, Dbus, dbus_watch_get_unix_fd)                                                           \
    X(Bus, Dbus, dbus_watch_get_flags)                                                             \
    X(Bus, Dbus, dbus_watch_handle)                                                                \
    X(Bus, Dbus, dbus_message_new_method_call)                                                     \
    X(Bus, Dbus, dbus_message_set_auto_start)                                                      \
    X(Bus, Dbus, dbus_message_append_args)                                                         \
    X(Bus, Dbus, dbus_message_unref)                                                               \
    X(Bus, Dbus, dbus_message_get_type)                                                            \
    X(Bus, Dbus, dbus_message_get_reply_serial)                                                    \
    X(Bus, Dbus, dbus_message_is_signal)                                                           \
    X(Bus, Dbus, dbus_message_iter_init)                                                           \
    X(Bus, Dbus, dbus_message_iter_next)                                                           \
    X(Bus, Dbus, dbus_message_iter_recurse)                                                        \
    X(Bus, Dbus, dbus_message_iter_get_arg_type)                                                   \
    X(Bus, Dbus, dbus_message_iter_get_basic)

// The functions, each a member named as the library names it.
struct AccessibilityLibraries {
    enum class Part { Bridge, Bus };

    // Loads the libraries of one part and finds its functions; false where
    // any is missing. A library once loaded is never closed: GLib's types
    // cannot be unloaded, and a connection stays for the process.
    bool Load(Part part);

// NOLINTNEXTLINE(bugprone-macro-parentheses): a name, declared
#define VANTREL_MEMBER(part, library, function) decltype(&::function) function = nullptr;
    VANTREL_ACCESSIBILITY_SYMBOLS(VANTREL_MEMBER)
#undef VANTREL_MEMBER
};
