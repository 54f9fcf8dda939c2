#include "accessibility_bus.h"

#include "accessibility_libraries.h"

#include <FL/Fl.H>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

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

constexpr const char* kBusDaemon = "org.freedesktop.DBus";
constexpr const char* kBusDaemonPath = "/org/freedesktop/DBus";
constexpr const char* kA11yBus = "org.a11y.Bus";
constexpr const char* kA11yPath = "/org/a11y/bus";
constexpr const char* kStatus = "org.a11y.Status";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// Where the AT-SPI bridge looks first for the accessibility bus.
constexpr const char* kA11yAddressVariable = "AT_SPI_BUS_ADDRESS";

// A private connection to a bus, run by FLTK's loop: it never waits for the
// bus, not even to authenticate or to say Hello, so a bus that does not
// answer leaves the forms as they are. What the bus sends goes to read.
class BusConnection {
public:
    BusConnection(const AccessibilityLibraries& dbus, std::function<void(DBusMessage*)> read)
        : dbus_(dbus), read_(std::move(read)) {}
    ~BusConnection() {
        if (connection_ != nullptr) {
            dbus_.dbus_connection_set_watch_functions(connection_, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr);
            dbus_.dbus_connection_set_dispatch_status_function(connection_, nullptr, nullptr,
                                                               nullptr);
            Fl::remove_timeout(&BusConnection::Dispatch, this);
            dbus_.dbus_connection_close(connection_);
            dbus_.dbus_connection_unref(connection_);
        }
    }
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // Connects the socket and queues the bus's Hello; false where there is
    // no bus to connect to.
    bool Open(const std::string& address) {
        DBusError error;
        dbus_.dbus_error_init(&error);
        connection_ = dbus_.dbus_connection_open_private(address.c_str(), &error);
        dbus_.dbus_error_free(&error);
        if (connection_ == nullptr) {
            return false;
        }
        dbus_.dbus_connection_set_exit_on_disconnect(connection_, FALSE);
        dbus_.dbus_connection_add_filter(connection_, &BusConnection::Filter, this, nullptr);
        dbus_.dbus_connection_set_dispatch_status_function(
            connection_, &BusConnection::DispatchStatusChanged, this, nullptr);
        if (dbus_.dbus_connection_set_watch_functions(
                connection_, &BusConnection::AddWatch, &BusConnection::RemoveWatch,
                &BusConnection::ToggleWatch, this, nullptr) == FALSE) {
            return false;
        }
        hello_ = Call(kBusDaemon, kBusDaemonPath, kBusDaemon, "Hello", nullptr);
        return hello_ != 0;
    }

    // Queues a method call, never starting a service to answer it; its
    // serial, which the reply names, or 0.
    dbus_uint32_t Call(const char* service, const char* path, const char* interface,
                       const char* method, const char* argument) {
        DBusMessage* call = dbus_.dbus_message_new_method_call(service, path, interface, method);
        if (call == nullptr) {
            return 0;
        }
        dbus_.dbus_message_set_auto_start(call, FALSE);
        if (argument != nullptr) {
            dbus_.dbus_message_append_args(call, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
        }
        dbus_uint32_t serial = 0;
        dbus_.dbus_connection_send(connection_, call, &serial);
        dbus_.dbus_message_unref(call);
        return serial;
    }

    // Without an error to fill, it queues the rule and waits for nothing.
    void AddMatch(const char* rule) { dbus_.dbus_bus_add_match(connection_, rule, nullptr); }

    dbus_uint32_t Hello() const { return hello_; }

private:
    static DBusHandlerResult Filter(DBusConnection* /*connection*/, DBusMessage* message,
                                    void* self) {
        static_cast<BusConnection*>(self)->read_(message);
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    // libdbus says which of its sockets' readiness it waits for; FLTK's
    // loop waits on it, and hands it back when it comes.
    static dbus_bool_t AddWatch(DBusWatch* watch, void* self) {
        auto& connection = *static_cast<BusConnection*>(self);
        connection.watches_.push_back(watch);
        connection.Update(connection.dbus_.dbus_watch_get_unix_fd(watch));
        return TRUE;
    }

    static void RemoveWatch(DBusWatch* watch, void* self) {
        auto& connection = *static_cast<BusConnection*>(self);
        std::erase(connection.watches_, watch);
        connection.Update(connection.dbus_.dbus_watch_get_unix_fd(watch));
    }

    static void ToggleWatch(DBusWatch* watch, void* self) {
        auto& connection = *static_cast<BusConnection*>(self);
        connection.Update(connection.dbus_.dbus_watch_get_unix_fd(watch));
    }

    // What the enabled watches of a socket wait for.
    unsigned int Wanted(int fd) const {
        unsigned int wanted = 0;
        for (DBusWatch* watch : watches_) {
            if (dbus_.dbus_watch_get_unix_fd(watch) == fd &&
                dbus_.dbus_watch_get_enabled(watch) == TRUE) {
                wanted |= dbus_.dbus_watch_get_flags(watch);
            }
        }
        return wanted;
    }

    void Update(int fd) {
        Fl::remove_fd(fd);
        const unsigned int wanted = Wanted(fd);
        if ((wanted & DBUS_WATCH_READABLE) != 0) {
            Fl::add_fd(fd, FL_READ, &BusConnection::Readable, this);
        }
        if ((wanted & DBUS_WATCH_WRITABLE) != 0) {
            Fl::add_fd(fd, FL_WRITE, &BusConnection::Writable, this);
        }
    }

    static void Readable(int fd, void* self) {
        static_cast<BusConnection*>(self)->Handle(fd, DBUS_WATCH_READABLE);
    }
    static void Writable(int fd, void* self) {
        static_cast<BusConnection*>(self)->Handle(fd, DBUS_WATCH_WRITABLE);
    }

    void Handle(int fd, unsigned int flag) {
        // A copy: handling a watch may add, remove or toggle watches.
        const std::vector<DBusWatch*> watches = watches_;
        for (DBusWatch* watch : watches) {
            if (dbus_.dbus_watch_get_unix_fd(watch) == fd &&
                (dbus_.dbus_watch_get_flags(watch) & flag) != 0 &&
                dbus_.dbus_watch_get_enabled(watch) == TRUE) {
                dbus_.dbus_watch_handle(watch, flag);
            }
        }
        Dispatch(this);
    }

    // What has been read is handed to the filter, never waiting for more.
    static void Dispatch(void* self) {
        auto& connection = *static_cast<BusConnection*>(self);
        while (connection.dbus_.dbus_connection_dispatch(connection.connection_) ==
               DBUS_DISPATCH_DATA_REMAINS) {
        }
    }

    // Messages may be read while one is sent, with no socket to wake the loop.
    static void DispatchStatusChanged(DBusConnection* /*connection*/, DBusDispatchStatus status,
                                      void* self) {
        if (status == DBUS_DISPATCH_DATA_REMAINS) {
            Fl::add_timeout(0.0, &BusConnection::Dispatch, self);
        }
    }

    const AccessibilityLibraries& dbus_;
    std::function<void(DBusMessage*)> read_;
    DBusConnection* connection_ = nullptr;
    std::vector<DBusWatch*> watches_;
    dbus_uint32_t hello_ = 0;
};

// Whether assistive technology is on, followed on the session bus for the
// life of the program; each time it turns on, where the accessibility bus
// is, and that it answers, before the bridge is started to use it.
class Watch {
public:
    Watch(std::function<void()> on, std::function<void()> off)
        : wanted_(std::move(on)), unwanted_(std::move(off)) {}

    bool Load() { return dbus_.Load(AccessibilityLibraries::Part::Bus); }

    // Connects to the bus at address, or else at the socket, and asks;
    // false where there is no bus to ask.
    bool Start(std::string address, const std::string& socket, bool asked) {
        if (address.empty()) {
            char* escaped = dbus_.dbus_address_escape_value(socket.c_str());
            if (escaped == nullptr) {
                return false;
            }
            address = "unix:path=" + std::string(escaped);
            dbus_.dbus_free(escaped);
        }
        session_ = std::make_unique<BusConnection>(
            dbus_, [this](DBusMessage* message) { ReadSession(message); });
        if (!session_->Open(address)) {
            return false;
        }
        if (asked) {
            asked_ = true;
            On();
            return true;
        }
        session_->AddMatch("type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',"
                           "interface='org.freedesktop.DBus.Properties',"
                           "member='PropertiesChanged',arg0='org.a11y.Status'");
        // The accessibility bus's service may start after the program.
        session_->AddMatch("type='signal',sender='org.freedesktop.DBus',"
                           "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                           "arg0='org.a11y.Bus'");
        AskStatus();
        return true;
    }

private:
    void AskStatus() {
        askedStatus_ = session_->Call(kA11yBus, kA11yPath, kProperties, "GetAll", kStatus);
    }

    // Assistive technology is on: the accessibility bus is looked for.
    void On() {
        if (on_) {
            return;
        }
        on_ = true;
        const std::string given = Environment(kA11yAddressVariable);
        if (!given.empty()) {
            Probe(given);
            return;
        }
        askedAddress_ = session_->Call(kA11yBus, kA11yPath, kA11yBus, "GetAddress", nullptr);
    }

    // The bridge connects to the accessibility bus and says Hello waiting for
    // the answer; it is started only once this connection's Hello has been
    // answered there, and is told the address, so that it asks no bus first.
    void Probe(const std::string& address) {
        Fl::remove_timeout(&Watch::DropProbe, this);
        address_ = address;
        probe_ = std::make_unique<BusConnection>(
            dbus_, [this](DBusMessage* message) { ReadProbe(message); });
        if (!probe_->Open(address)) {
            Fl::add_timeout(0.0, &Watch::DropProbe, this);
        }
    }

    static void DropProbe(void* self) { static_cast<Watch*>(self)->probe_.reset(); }

    // And off: what was started for it stops.
    void Off() {
        if (!on_ || asked_) {
            return;
        }
        on_ = false;
        askedAddress_ = 0;
        Fl::add_timeout(0.0, &Watch::DropProbe, this);
        if (started_) {
            started_ = false;
            unwanted_();
        }
    }

    void ReadProbe(DBusMessage* message) {
        if (dbus_.dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
            dbus_.dbus_message_get_reply_serial(message) != probe_->Hello()) {
            return;
        }
        // Not from inside libdbus's dispatch of the connection it closes.
        Fl::add_timeout(0.0, &Watch::DropProbe, this);
        if (!on_ || started_) {
            return;
        }
        setenv(kA11yAddressVariable, address_.c_str(), 1);
        started_ = true;
        wanted_();
    }

    void ReadSession(DBusMessage* message) {
        DBusMessageIter arguments;
        const bool hasArguments = dbus_.dbus_message_iter_init(message, &arguments) == TRUE;
        const int type = dbus_.dbus_message_get_type(message);
        const dbus_uint32_t replyTo = dbus_.dbus_message_get_reply_serial(message);
        if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN && replyTo == askedStatus_) {
            if (hasArguments) {
                ReadStatus(arguments);
            }
        } else if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN && replyTo == askedAddress_) {
            const char* address = nullptr;
            if (hasArguments &&
                dbus_.dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_STRING) {
                dbus_.dbus_message_iter_get_basic(&arguments, static_cast<void*>(&address));
                Probe(address);
            }
        } else if (dbus_.dbus_message_is_signal(message, kProperties, "PropertiesChanged") ==
                   TRUE) {
            // The interface's name, then what changed.
            if (hasArguments && dbus_.dbus_message_iter_next(&arguments) == TRUE) {
                ReadStatus(arguments);
            }
        } else if (dbus_.dbus_message_is_signal(message, kBusDaemon, "NameOwnerChanged") == TRUE) {
            AskStatus();
        }
    }

    // What a{sv} of org.a11y.Status says of IsEnabled and ScreenReaderEnabled,
    // of which either on is enough; a property it leaves out stays as it was.
    void ReadStatus(DBusMessageIter& properties) {
        if (dbus_.dbus_message_iter_get_arg_type(&properties) != DBUS_TYPE_ARRAY) {
            return;
        }
        DBusMessageIter entry;
        dbus_.dbus_message_iter_recurse(&properties, &entry);
        for (; dbus_.dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY;
             dbus_.dbus_message_iter_next(&entry)) {
            DBusMessageIter pair;
            dbus_.dbus_message_iter_recurse(&entry, &pair);
            if (dbus_.dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_STRING) {
                continue;
            }
            const char* name = nullptr;
            dbus_.dbus_message_iter_get_basic(&pair, static_cast<void*>(&name));
            dbus_.dbus_message_iter_next(&pair);
            if (dbus_.dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_VARIANT) {
                continue;
            }
            DBusMessageIter value;
            dbus_.dbus_message_iter_recurse(&pair, &value);
            if (dbus_.dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) {
                continue;
            }
            dbus_bool_t flag = FALSE;
            dbus_.dbus_message_iter_get_basic(&value, &flag);
            const std::string_view key(name);
            if (key == "IsEnabled") {
                enabled_ = flag == TRUE;
            } else if (key == "ScreenReaderEnabled") {
                screenReader_ = flag == TRUE;
            }
        }
        if (enabled_ || screenReader_) {
            On();
        } else {
            Off();
        }
    }

    AccessibilityLibraries dbus_;
    std::function<void()> wanted_;
    std::function<void()> unwanted_;
    std::unique_ptr<BusConnection> session_; // kept: it follows the status for good
    std::unique_ptr<BusConnection> probe_;
    std::string address_;
    dbus_uint32_t askedStatus_ = 0;
    dbus_uint32_t askedAddress_ = 0;
    bool asked_ = false; // by the environment, for good
    bool enabled_ = false;
    bool screenReader_ = false;
    bool on_ = false;
    bool started_ = false;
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

void WatchForAssistiveTechnology(std::function<void()> on, std::function<void()> off) {
    const bool asked = EnvironmentAsks();
    // A bus that is not there is never started to be asked.
    const std::string address = Environment("DBUS_SESSION_BUS_ADDRESS");
    const std::string socket = address.empty() ? SessionBusSocket() : std::string();
    if (address.empty() && socket.empty()) {
        if (asked) {
            on();
        }
        return;
    }
    auto watch = std::make_unique<Watch>(std::move(on), std::move(off));
    if (watch->Load() && watch->Start(address, socket, asked)) {
        // Lives as long as the program, or until it watches again.
        static std::unique_ptr<Watch> kept;
        kept = std::move(watch);
    }
}
