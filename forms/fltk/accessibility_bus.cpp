/*
 * Runs a callback once, as soon as assistive technology is found to be on. The environment is
 * checked first and, if it asks, the callback runs at once with libdbus never loaded. Otherwise a
 * Watch connects to the session bus, subscribes to changes, asks for the present status and hands
 * its descriptor to FLTK. From then on replies and signals arrive through FLTK's loop, so the
 * callback runs on the thread that runs the loop, inside a descriptor handler. Where there is no
 * bus or no libdbus, nothing further happens and the callback is dropped.
 */
#include "accessibility_bus.h"

#include <FL/Fl.H>

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// libdbus, looked up at run time: the program needs it only to ask.
struct Dbus {
    // Each pointer takes its type from the libdbus header, so calls through it are checked like
    // direct ones, while decltype alone leaves no link-time need for the library. All are null
    // until Load fills them.
    decltype(&::dbus_error_init) error_init = nullptr;
    decltype(&::dbus_error_free) error_free = nullptr;
    decltype(&::dbus_address_escape_value) address_escape_value = nullptr;
    decltype(&::dbus_free) free = nullptr;
    decltype(&::dbus_connection_open_private) connection_open_private = nullptr;
    decltype(&::dbus_bus_register) bus_register = nullptr;
    decltype(&::dbus_bus_add_match) bus_add_match = nullptr;
    decltype(&::dbus_connection_set_exit_on_disconnect) connection_set_exit_on_disconnect = nullptr;
    decltype(&::dbus_connection_get_unix_fd) connection_get_unix_fd = nullptr;
    decltype(&::dbus_connection_read_write) connection_read_write = nullptr;
    decltype(&::dbus_connection_pop_message) connection_pop_message = nullptr;
    decltype(&::dbus_connection_send) connection_send = nullptr;
    decltype(&::dbus_connection_flush) connection_flush = nullptr;
    decltype(&::dbus_message_new_method_call) message_new_method_call = nullptr;
    decltype(&::dbus_message_set_auto_start) message_set_auto_start = nullptr;
    decltype(&::dbus_message_append_args) message_append_args = nullptr;
    decltype(&::dbus_message_unref) message_unref = nullptr;
    decltype(&::dbus_message_get_type) message_get_type = nullptr;
    decltype(&::dbus_message_get_reply_serial) message_get_reply_serial = nullptr;
    decltype(&::dbus_message_is_signal) message_is_signal = nullptr;
    decltype(&::dbus_message_iter_init) message_iter_init = nullptr;
    decltype(&::dbus_message_iter_next) message_iter_next = nullptr;
    decltype(&::dbus_message_iter_recurse) message_iter_recurse = nullptr;
    decltype(&::dbus_message_iter_get_arg_type) message_iter_get_arg_type = nullptr;
    decltype(&::dbus_message_iter_get_basic) message_iter_get_basic = nullptr;
};

// Function is deduced from the field, so the cast gives the symbol the very signature the header
// declares. A symbol the library lacks leaves the field null, which Load checks for at its end.
template <typename Function> void Find(void* library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(dlsym(library, name));
}

// True only when the library opened and every symbol was found, so the rest of the code calls
// through the table without testing pointers. A function added to Dbus needs its field, its Find
// and its place in the final test.
bool Load(Dbus& d) {
    // Never closed: a library that has been used stays for the process.
    void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes a library with unresolved symbols fail here rather than in a later call;
    // RTLD_LOCAL keeps its symbols from resolving references in libraries loaded afterwards.
    if (library == nullptr) {
        return false;
    }
    Find(library, "dbus_error_init", d.error_init);
    Find(library, "dbus_error_free", d.error_free);
    Find(library, "dbus_address_escape_value", d.address_escape_value);
    Find(library, "dbus_free", d.free);
    Find(library, "dbus_connection_open_private", d.connection_open_private);
    Find(library, "dbus_bus_register", d.bus_register);
    Find(library, "dbus_bus_add_match", d.bus_add_match);
    Find(library, "dbus_connection_set_exit_on_disconnect", d.connection_set_exit_on_disconnect);
    Find(library, "dbus_connection_get_unix_fd", d.connection_get_unix_fd);
    Find(library, "dbus_connection_read_write", d.connection_read_write);
    Find(library, "dbus_connection_pop_message", d.connection_pop_message);
    Find(library, "dbus_connection_send", d.connection_send);
    Find(library, "dbus_connection_flush", d.connection_flush);
    Find(library, "dbus_message_new_method_call", d.message_new_method_call);
    Find(library, "dbus_message_set_auto_start", d.message_set_auto_start);
    Find(library, "dbus_message_append_args", d.message_append_args);
    Find(library, "dbus_message_unref", d.message_unref);
    Find(library, "dbus_message_get_type", d.message_get_type);
    Find(library, "dbus_message_get_reply_serial", d.message_get_reply_serial);
    Find(library, "dbus_message_is_signal", d.message_is_signal);
    Find(library, "dbus_message_iter_init", d.message_iter_init);
    Find(library, "dbus_message_iter_next", d.message_iter_next);
    Find(library, "dbus_message_iter_recurse", d.message_iter_recurse);
    Find(library, "dbus_message_iter_get_arg_type", d.message_iter_get_arg_type);
    Find(library, "dbus_message_iter_get_basic", d.message_iter_get_basic);
    return d.error_init && d.error_free && d.address_escape_value && d.free &&
           d.connection_open_private && d.bus_register && d.bus_add_match &&
           d.connection_set_exit_on_disconnect && d.connection_get_unix_fd &&
           d.connection_read_write && d.connection_pop_message && d.connection_send &&
           d.connection_flush && d.message_new_method_call && d.message_set_auto_start &&
           d.message_append_args && d.message_unref && d.message_get_type &&
           d.message_get_reply_serial && d.message_is_signal && d.message_iter_init &&
           d.message_iter_next && d.message_iter_recurse && d.message_iter_get_arg_type &&
           d.message_iter_get_basic;
}

// Unset and empty come out alike, as "". Callers build a string or string_view from the result,
// which must not be done from a null pointer.
const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

// GTK's own ways of being asked from the environment: a module list naming
// its accessibility module or the bridge, or GNOME's old switch.
bool EnvironmentAsks() {
    if (std::string_view(Environment("GNOME_ACCESSIBILITY")) == "1") {
        return true;
    }
    // A colon-separated list, compared by whole names: "foo:gail" gives "foo", then "gail", which
    // matches, while "gail2" would not.
    std::string_view modules = Environment("GTK_MODULES");
    while (!modules.empty()) {
        const std::size_t end = modules.find(':');
        const std::string_view module = modules.substr(0, end);
        if (module == "gail" || module == "atk-bridge") {
            return true;
        }
        // Without a colon this was the last name, and the empty view ends the loop. A colon at the
        // very end is fine too: substr at the string's length gives an empty view.
        modules = end == std::string_view::npos ? "" : modules.substr(end + 1);
    }
    return false;
}

constexpr const char* kA11yBus = "org.a11y.Bus";
constexpr const char* kA11yPath = "/org/a11y/bus";
constexpr const char* kStatus = "org.a11y.Status";
// Used both ways: GetAll is called on this interface, and its PropertiesChanged signal brings
// later changes.
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// One private connection to the session bus and the callback waiting on it. Once Start has
// returned true, FLTK holds a pointer to the object, so it must neither move nor be deleted.
class Watch {
public:
    explicit Watch(std::function<void()> wanted) : wanted_(std::move(wanted)) {}

    // Connects to the bus at address, or else at the socket, and asks;
    // false where there is no bus to ask.
    bool Start(std::string address, const std::string& socket) {
        if (!Load(dbus_)) {
            return false;
        }
        // The socket is used only without an address. Its path is escaped because characters such
        // as commas and semicolons have a meaning in a D-Bus address; the escaped copy is
        // libdbus's and goes back through its own free.
        if (address.empty()) {
            char* escaped = dbus_.address_escape_value(socket.c_str());
            if (escaped == nullptr) {
                return false;
            }
            address = "unix:path=" + std::string(escaped);
            dbus_.free(escaped);
        }
        DBusError error;
        dbus_.error_init(&error);
        // Private, so that settings and messages here are not shared with other users of libdbus
        // in the process. Unlike dbus_bus_get, opening does not register with the bus, and the bus
        // accepts no other message before that.
        connection_ = dbus_.connection_open_private(address.c_str(), &error);
        if (connection_ == nullptr || dbus_.bus_register(connection_, &error) == FALSE) {
            dbus_.error_free(&error);
            return false;
        }
        // With this on, libdbus would end the whole process when the bus connection is lost.
        dbus_.connection_set_exit_on_disconnect(connection_, FALSE);
        // Without an error to fill, neither waits for the bus's answer.
        dbus_.bus_add_match(connection_,
                            "type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',"
                            "interface='org.freedesktop.DBus.Properties',"
                            "member='PropertiesChanged',arg0='org.a11y.Status'",
                            nullptr);
        // The accessibility bus's service may start after the program.
        dbus_.bus_add_match(connection_,
                            "type='signal',sender='org.freedesktop.DBus',"
                            "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                            "arg0='org.a11y.Bus'",
                            nullptr);
        // Asked after the matches are sent: a change made between an earlier answer and the
        // subscription would go unseen. The flush in here also pushes out the two match requests.
        AskStatus();
        int fd = -1;
        if (dbus_.connection_get_unix_fd(connection_, &fd) == FALSE) {
            return false;
        }
        // The last step, so that a Start that fails leaves FLTK no pointer to an object the caller
        // then deletes.
        Fl::add_fd(fd, FL_READ, &Watch::Readable, this);
        return true;
    }

private:
    // Sends the question without waiting: the answer comes through the loop.
    void AskStatus() {
        DBusMessage* ask =
            dbus_.message_new_method_call(kA11yBus, kA11yPath, kProperties, "GetAll");
        if (ask == nullptr) {
            return;
        }
        // Asking must not start the accessibility bus where nobody has.
        dbus_.message_set_auto_start(ask, FALSE);
        // libdbus takes the address of the string pointer, not the string itself, hence a
        // variable. GetAll's one argument is the interface whose properties are wanted.
        const char* interface = kStatus;
        dbus_.message_append_args(ask, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
        // Keeps the serial of this question for Read to match the answer by. A newer question
        // overwrites it, so a late answer to an older one is passed over. The connection holds its
        // own reference to the message, so ours can be released next.
        dbus_.connection_send(connection_, ask, &asked_);
        dbus_.message_unref(ask);
        dbus_.connection_flush(connection_); // onto a local socket; no answer awaited
    }

    static void Readable(int fd, void* self) {
        auto& watch = *static_cast<Watch*>(self);
        // A timeout of 0 takes what is there and returns without blocking the loop. On a lost
        // connection the descriptor would stay readable for good, and the loop would call here
        // endlessly if it were not removed.
        if (watch.dbus_.connection_read_write(watch.connection_, 0) == FALSE) {
            Fl::remove_fd(fd); // the bus went away
            return;
        }
        // Emptied completely each time: one read can bring several messages, and FLTK calls again
        // only for new data on the descriptor, not for messages already queued. Each popped
        // message is ours to release.
        while (DBusMessage* message = watch.dbus_.connection_pop_message(watch.connection_)) {
            watch.Read(message);
            watch.dbus_.message_unref(message);
        }
    }

    // Sorts a message into the answer to the last question, a change of the status, or a new owner
    // of the accessibility bus's name; others, such as the bus's own greetings, are ignored.
    void Read(DBusMessage* message) {
        DBusMessageIter arguments;
        const bool hasArguments = dbus_.message_iter_init(message, &arguments) == TRUE;
        // An error reply, as comes when nobody owns the name, has another type and so counts as no
        // answer; the watch goes on waiting for signals.
        if (dbus_.message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
            dbus_.message_get_reply_serial(message) == asked_) {
            if (hasArguments && ReadStatus(arguments)) {
                Wanted();
            }
        } else if (dbus_.message_is_signal(message, kProperties, "PropertiesChanged") == TRUE) {
            // The interface's name, then what changed.
            if (hasArguments && dbus_.message_iter_next(&arguments) == TRUE &&
                ReadStatus(arguments)) {
                Wanted();
            }
        } else if (dbus_.message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged") ==
                   TRUE) {
            // The signal also comes when the owner leaves. The question then only earns an error
            // reply, which Read ignores.
            AskStatus();
        }
    }

    // Whether a{sv} of org.a11y.Status holds IsEnabled or ScreenReaderEnabled true.
    bool ReadStatus(DBusMessageIter& properties) {
        // The type is checked before each step down, since libdbus expects the iterator to stand
        // on the type being read.
        if (dbus_.message_iter_get_arg_type(&properties) != DBUS_TYPE_ARRAY) {
            return false;
        }
        DBusMessageIter entry;
        // An empty array has no entry to stand on, so the loop ends at once and the result is
        // false.
        dbus_.message_iter_recurse(&properties, &entry);
        bool on = false;
        for (; dbus_.message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY;
             dbus_.message_iter_next(&entry)) {
            DBusMessageIter pair;
            dbus_.message_iter_recurse(&entry, &pair);
            if (dbus_.message_iter_get_arg_type(&pair) != DBUS_TYPE_STRING) {
                continue;
            }
            // The text belongs to the message, which Readable releases only after Read returns, so
            // it is not copied.
            const char* name = nullptr;
            dbus_.message_iter_get_basic(&pair, static_cast<void*>(&name));
            dbus_.message_iter_next(&pair);
            if (dbus_.message_iter_get_arg_type(&pair) != DBUS_TYPE_VARIANT) {
                continue;
            }
            DBusMessageIter value;
            dbus_.message_iter_recurse(&pair, &value);
            if (dbus_.message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) {
                continue;
            }
            // libdbus writes a boolean as a 32-bit dbus_bool_t; a one-byte bool here would be
            // overrun.
            dbus_bool_t flag = FALSE;
            dbus_.message_iter_get_basic(&value, &flag);
            const std::string_view key(name);
            // Either one is enough, and a later false does not undo it: IsEnabled false with
            // ScreenReaderEnabled true gives true. Other properties are passed over.
            if ((key == "IsEnabled" || key == "ScreenReaderEnabled") && flag == TRUE) {
                on = true;
            }
        }
        return on;
    }

    void Wanted() {
        if (!wanted_) {
            return;
        }
        // Once: what it starts stays for the life of the program.
        const std::function<void()> wanted = std::move(wanted_);
        // A moved-from std::function has no promised state, so it is emptied outright. Doing so
        // before the call means that a callback which runs the event loop, and so gets back here,
        // finds nothing to run.
        wanted_ = nullptr;
        wanted();
    }

    Dbus dbus_;
    // Empty once it has run; later messages are still read, but change nothing.
    std::function<void()> wanted_;
    DBusConnection* connection_ = nullptr; // never closed: it follows the status for good
    dbus_uint32_t asked_ = 0;
};

// The session's own bus socket, as libdbus finds it where no address is
// given; "" where there is none.
std::string SessionBusSocket() {
    // With "/run/user/1000" the result is "/run/user/1000/bus", provided a socket is there; a
    // missing path or a plain file gives "".
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) {
        return {};
    }
    std::string socket = runtime + "/bus";
    struct stat status {};
    if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return {};
    }
    return socket;
}

} // namespace

// The callback may run before this returns, when the environment asks, or later from FLTK's loop,
// or not at all. The caller must be ready for each.
void WatchForAssistiveTechnology(std::function<void()> wanted) {
    if (EnvironmentAsks()) {
        wanted();
        return;
    }
    // A bus that is not there is never started to be asked.
    const std::string address = Environment("DBUS_SESSION_BUS_ADDRESS");
    // An address that is set wins even if it turns out not to work; the socket is not tried after
    // it.
    const std::string socket = address.empty() ? SessionBusSocket() : std::string();
    if (address.empty() && socket.empty()) {
        return;
    }
    auto* watch = new Watch(std::move(wanted)); // lives as long as the program
    if (!watch->Start(address, socket)) {
        delete watch;
    }
}
