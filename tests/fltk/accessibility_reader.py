#!/usr/bin/python3
"""accessibility_reader.py, run under dbus-run-session by the backend suites'
FLTK driver (fltk_driver.cpp)

A screen reader's view of the forms of the process that started it, read
through AT-SPI (pyatspi) from outside that process. In the private session
bus it runs in, it starts at-spi2-core's accessibility bus and turns
assistive technology on there, as a screen reader does, then tells its
parent the session bus's address:

    bus ADDRESS              or    lacking WHY

after which the parent's forms, once mapped, reach the accessibility bus.
It then answers each request on its standard input until that ends:

    read PID CAPTION    the controls of the window CAPTION of process PID,
                        in order, one line each, then "end":
                        control UNAVAILABLE FOCUSED NAME  (0 or 1 each)
                        or "error WHY", also where a control is enabled
                        and not sensitive, or the other way round
    describe N PID CAPTION
                        the same window as the end-to-end scenarios
                        describe a dialog (tests/end_to_end/scenarios.sh),
                        as it is at that moment, without waiting for it:
                        a line for each control in order, 'label "TEXT"'
                        or 'button "CAPTION" enabled|disabled[ focused]',
                        none while no such window is on the bus, then
                        "end N"

The parent runs its event loop while it waits for an answer, since its
bridge answers from there.
"""

import os
import subprocess
import sys
import time

WAIT = 30.0  # seconds: a bound on a loaded machine, never a pace


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def wait_for(condition, seconds=WAIT):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.02)


def start_bus():
    """The accessibility bus, on and with a screen reader asking for it;
    the launcher's process, or the reason there is none."""
    launcher_path = "/usr/libexec/at-spi-bus-launcher"
    if not os.access(launcher_path, os.X_OK):
        return None, "no at-spi-bus-launcher (at-spi2-core)"
    try:
        from gi.repository import Gio, GLib
        import pyatspi  # noqa: F401, the client that reads later
    except ImportError as error:
        return None, "no pyatspi (python3-pyatspi): %s" % error
    # The settings it keeps are this session's alone, never the machine's.
    launcher = subprocess.Popen([launcher_path, "--launch-immediately"],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                env=dict(os.environ, GSETTINGS_BACKEND="memory"))
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def up():
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "NameHasOwner",
                              GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                              Gio.DBusCallFlags.NONE, -1, None)
        return reply.unpack()[0]
    if not wait_for(up):
        launcher.terminate()
        return None, "the accessibility bus did not start within %g s" % WAIT
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1, None)
    return launcher, None


def window_of(pyatspi, pid, caption):
    """The window, once its process is on the bus with it and its controls."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
            app.clear_cache()
            for window in app:
                if window is not None and window.name == caption and window.childCount > 0:
                    return window
        except Exception:  # an application that left the bus meanwhile
            continue
    return None


def read(pyatspi, pid, caption):
    window = wait_for(lambda: window_of(pyatspi, pid, caption))
    if window is None:
        say("error no window %r of process %d on the accessibility bus within %g s"
            % (caption, pid, WAIT))
        return
    window.clear_cache()
    for index in range(window.childCount):
        control = window[index]
        control.clear_cache()
        # A notification a window shows for a moment is no control of it.
        if control.getRole() == pyatspi.ROLE_NOTIFICATION:
            continue
        states = set(control.getState().getStates())
        enabled = pyatspi.STATE_ENABLED in states
        # A screen reader reads either as the control's availability.
        if enabled != (pyatspi.STATE_SENSITIVE in states):
            say("error %r is %s but not %s" % (control.name, *(
                ("enabled", "sensitive") if enabled else ("sensitive", "enabled"))))
            return
        focused = pyatspi.STATE_FOCUSED in states
        say("control %d %d %s" % (not enabled, focused, control.name))
    say("end")


def describe(pyatspi, pid, caption):
    window = window_of(pyatspi, pid, caption)
    if window is None:
        return
    window.clear_cache()
    for index in range(window.childCount):
        control = window[index]
        control.clear_cache()
        role = control.getRole()
        if role == pyatspi.ROLE_LABEL:
            say('label "%s"' % control.name)
        elif role == pyatspi.ROLE_PUSH_BUTTON:
            states = control.getState()
            say('button "%s" %s%s' % (
                control.name,
                "enabled" if states.contains(pyatspi.STATE_ENABLED) else "disabled",
                " focused" if states.contains(pyatspi.STATE_FOCUSED) else ""))


def main():
    launcher, lacking = start_bus()
    if launcher is None:
        say("lacking " + lacking)
        return 0
    import pyatspi
    say("bus " + os.environ["DBUS_SESSION_BUS_ADDRESS"])
    try:
        for line in sys.stdin:
            verb, _, rest = line.rstrip("\n").partition(" ")
            if verb == "describe":
                number, _, rest = rest.partition(" ")
            pid, _, caption = rest.partition(" ")
            if verb == "read" and pid.isdigit():
                read(pyatspi, int(pid), caption)
            elif verb == "describe" and pid.isdigit():
                try:
                    describe(pyatspi, int(pid), caption)
                except Exception:  # the program left the bus meanwhile
                    pass
                say("end " + number)
            else:
                say("error not a request: " + line.strip())
    finally:
        launcher.terminate()
        launcher.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
