#!/usr/bin/python3
"""accessibility_test.py CASE PROGRAM MAKE_TERRAIN DISPLAY_FILE

The Linux program as a screen reader meets it: in a private session bus
(run under dbus-run-session), with at-spi2-core's accessibility bus, on the
test display, read and driven through pyatspi as Orca reads and drives it.
Accessibility is turned on as a screen reader turns it on, through the bus's
org.a11y.Status properties. What is expected comes from the dialog's layout
and the display, and the terrain file's bytes tell what a click did.

What every backend shows assistive technology (each control's name,
availability and focus, as keys move it) is the backend suites' shared
case, read here through AT-SPI too (accessibility_reader.py). These cases
hold what is peculiar to the bridge: its start (late, with the events a
screen reader hears first, and without its libraries), roles, extents and
actions, events, key listeners, text by unit and the notification.

Cases: tree, hidpi, keyboard, click, activation, held_then_let_go, late,
off_and_on, without_libraries, key_listener, start_default, start_missing,
text, notification, silent_bus.
Every case also fails where the program printed a GLib or ATK critical or
warning.
Exits 77 (skipped) where the case cannot run here.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
DEFAULT_STATUS = "Currently Installed - Default Orlestan"
NEW_STATUS = "Currently Installed - NEW Orlestan"
RESTORE = "Restore default original data for Orlestan area"
INSTALL = "Install new data for Orlestan area"
CLOSE = "Close"
# The dialog's designed places (ui/main_form.layout), in its client area.
PLACES = {
    "status": (8, 72, 289, 17),
    RESTORE: (8, 8, 289, 25),
    INSTALL: (8, 40, 289, 25),
    CLOSE: (96, 96, 97, 25),
}
# What the program loads at run time, and must do without.
LIBRARIES = ["libatk-1.0.so.0", "libatk-bridge-2.0.so.0", "libglib-2.0.so.0",
             "libgobject-2.0.so.0", "libdbus-1.so.3"]
WAIT = 30.0  # seconds: a bound on a loaded machine, never a pace


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


class Session:
    """The accessibility bus, the program beside a terrain file, and pyatspi."""

    def __init__(self, program, make_terrain, display):
        self.program = program
        self.make_terrain = make_terrain
        self.work = tempfile.mkdtemp(prefix="vantrel-a11y-")
        self.host = os.path.join(self.work, "host")
        self.terrain = os.path.join(self.host, "terrains", "qtv7eur.lcf")
        os.makedirs(os.path.dirname(self.terrain))
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("GTK_MODULES", "GNOME_ACCESSIBILITY", "NO_AT_BRIDGE")}
        self.env["DISPLAY"] = display
        os.environ.update(DISPLAY=display)
        for name in ("GTK_MODULES", "GNOME_ACCESSIBILITY", "NO_AT_BRIDGE"):
            os.environ.pop(name, None)
        self.processes = []
        self.stderr = None
        self.events = []
        self.program_process = None
        self.other = None
        self.resources = None

        # The settings the bus keeps (toolkit-accessibility, the screen
        # reader) are this session's alone, never the machine's.
        launcher_env = dict(self.env, GSETTINGS_BACKEND="memory")
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                   env=launcher_env)
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.wait_for("the accessibility bus", self.bus_is_up)
        import pyatspi
        self.pyatspi = pyatspi
        pyatspi.Registry.registerEventListener(
            self.events.append, "focus:", "object:state-changed",
            "object:property-change:accessible-name", "object:text-changed",
            "window:activate", "window:deactivate")

    def spawn(self, command, **options):
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, **options)
        self.processes.append(process)
        return process

    def complaints(self):
        """What GLib and ATK printed as criticals or warnings."""
        if self.stderr is None:
            return []
        self.stderr.seek(0)
        return [line for line in self.stderr.read().splitlines()
                if "-CRITICAL" in line or "-WARNING" in line]

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if self.resources is not None:
            self.set_resources(self.resources)
        shutil.rmtree(self.work, ignore_errors=True)

    # --- waiting, bounded ---------------------------------------------------

    def pump(self):
        context = self.GLib.MainContext.default()
        while context.iteration(False):
            pass

    def wait_for(self, what, condition, seconds=WAIT):
        deadline = time.monotonic() + seconds
        while True:
            if hasattr(self, "GLib"):
                self.pump()
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure("no " + what + " within %g s" % seconds)
            time.sleep(0.02)

    def bus_is_up(self):
        reply = self.bus.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", self.GLib.Variant("(s)", ("org.a11y.Bus",)), None,
            self.Gio.DBusCallFlags.NONE, -1, None)
        return reply.unpack()[0]

    def turn_on(self, prop, on=True):
        """What a screen reader does as it starts: sets the bus's status;
        and as it ends, with on False."""
        self.bus.call_sync(
            "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
            self.GLib.Variant("(ssv)", ("org.a11y.Status", prop, self.GLib.Variant("b", on))),
            None, self.Gio.DBusCallFlags.NONE, -1, None)

    # --- the program --------------------------------------------------------

    def make_file(self, data_set, path=None):
        subprocess.run([self.make_terrain, path or self.terrain, data_set], check=True)

    def bytes(self, path=None):
        with open(path or self.terrain, "rb") as file:
            return file.read()

    def holds(self, data_set):
        reference = os.path.join(self.work, data_set + ".lcf")
        if not os.path.exists(reference):
            self.make_file(data_set, reference)
        return self.bytes() == self.bytes(reference)

    def written(self):
        """The file's modification time, read without opening it: the
        program leaves alone a file that another process holds open."""
        return os.stat(self.terrain).st_mtime_ns

    def open_in_program(self):
        fds = "/proc/%d/fd" % self.program_process.pid
        for fd in os.listdir(fds):
            try:
                if os.path.samefile(os.path.join(fds, fd), self.terrain):
                    return True
            except OSError:
                pass
        return False

    def wait_switch(self, since, data_set):
        """Waits for a write after since to be over, then reads the bytes."""
        self.wait_for("write to the terrain file",
                      lambda: self.written() != since and not self.open_in_program())
        check(self.holds(data_set), "the file does not hold the %s data" % data_set)

    def start(self, command=("{program}",)):
        """Starts the program beside the terrain file, through command."""
        installed = os.path.join(self.host, "vantrel")
        shutil.copy(self.program, installed)
        command = [installed if part == "{program}" else part for part in command]
        self.stderr = open(os.path.join(self.work, "stderr"), "w+")
        self.program_process = self.spawn(command, cwd=self.work, env=self.env,
                                          stderr=self.stderr)
        return self.wait_for("dialog on the screen", self.dialog_window)

    def dialog_window(self):
        check(self.program_process.poll() is None,
              "the program ended, status %s" % self.program_process.returncode)
        found = subprocess.run(
            ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.program_process.pid),
             "--name", "^Vantrel$"], capture_output=True, text=True).stdout.split()
        return found[0] if len(found) == 1 else None

    def client_area(self, window):
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True,
                              check=True).stdout
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def set_resources(self, text):
        if text:
            subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                            "RESOURCE_MANAGER", text], check=True)
        else:
            subprocess.run(["xprop", "-root", "-remove", "RESOURCE_MANAGER"], check=True)

    def desktop_scale(self, dpi):
        """The desktop's Xft.dpi, for the program started next; undone on close."""
        current = subprocess.run(["xprop", "-root", "-notype", "RESOURCE_MANAGER"],
                                 capture_output=True, text=True).stdout
        old = ""
        if "=" in current:
            old = current.split("=", 1)[1].strip().strip('"').encode().decode("unicode_escape")
        self.resources = old
        kept = [line for line in old.splitlines() if not line.startswith("Xft.dpi:")]
        self.set_resources("\n".join(kept + ["Xft.dpi:\t%d" % dpi]) + "\n")

    def focus_window(self, window):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)

    def focus_other_window(self):
        """Gives the keyboard to another program's window, as a user who
        turns to another program, and waits until the dialog is told it is
        no longer active. The other program, which the session ends."""
        other = self.spawn(["xmessage", "-name", "other", "another window"], env=self.env)
        other_window = self.wait_for("other window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--classname", "^other$"],
            capture_output=True, text=True).stdout.split())[0]
        self.events.clear()
        self.focus_window(other_window)
        self.wait_event("window:deactivate", "Vantrel")
        return other

    def activate_dialog(self, window, focused):
        """Gives the dialog the keyboard, and waits until AT-SPI shows it
        active with the focus on the button focused."""
        self.focus_window(window)
        self.wait_for("active dialog with the focus on " + focused, lambda:
                      self.pyatspi.STATE_ACTIVE in self.states(self.dialog()) and
                      self.pyatspi.STATE_FOCUSED in self.states(self.button(focused)))

    def key(self, name):
        subprocess.run(["xdotool", "key", name], check=True)

    def focused(self):
        """The button that AT-SPI shows focused, or None."""
        for control in self.controls():
            if control.getRole() == self.pyatspi.ROLE_PUSH_BUTTON and \
                    self.pyatspi.STATE_FOCUSED in self.states(control):
                return control.name
        return None

    def screen(self, x, y, width, height):
        """The screen's pixels in an area, as rows of (r, g, b)."""
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                             check=True).stdout
        fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        w = int(fields.group(1))
        data = ppm[fields.end():]
        return [[tuple(data[3 * (row * w + col):3 * (row * w + col) + 3])
                 for col in range(x, x + width)] for row in range(y, y + height)]

    # --- what AT-SPI shows ----------------------------------------------------

    def application(self):
        for app in self.pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Vantrel":
                return app
        return None

    def listed(self):
        return self.wait_for("Vantrel on the accessibility bus", self.application)

    def dialog(self):
        app = self.listed()
        check(app.childCount == 1, "the application has %d windows, not 1" % app.childCount)
        return app[0]

    def controls(self):
        dialog = self.dialog()
        return [dialog[i] for i in range(dialog.childCount)]

    def button(self, caption):
        for control in self.controls():
            if control.getRole() == self.pyatspi.ROLE_PUSH_BUTTON and control.name == caption:
                return control
        raise Failure("no button " + caption)

    def states(self, accessible):
        accessible.clear_cache()
        return set(accessible.getState().getStates())

    def offers_text(self, accessible):
        try:
            accessible.queryText()
        except NotImplementedError:
            return False
        return True

    def seen(self, kind, name=None, detail1=None, text=None):
        """The first event of a kind since the list was cleared, from the
        control named name, with detail1 or any_data as given."""
        for event in self.events:
            if not event.type.startswith(kind):
                continue
            if name is not None and (event.source is None or event.source.name != name):
                continue
            if detail1 is not None and event.detail1 != detail1:
                continue
            if text is not None and event.any_data != text:
                continue
            return event
        return None

    def wait_event(self, kind, name=None, detail1=None, text=None):
        what = "%s event%s" % (kind, "" if name is None else " from " + name)
        return self.wait_for(what, lambda: self.seen(kind, name, detail1, text))


def expect_tree(s, window, scale):
    app = s.listed()
    check(app.getRole() == s.pyatspi.ROLE_APPLICATION, "the application's role")
    check(app.get_toolkit_name() == "FLTK", "toolkit " + repr(app.get_toolkit_name()))
    check(app.get_toolkit_version().startswith("1.3."),
          "toolkit version " + repr(app.get_toolkit_version()))
    dialog = s.dialog()
    check(dialog.name == "Vantrel", "the window is named " + repr(dialog.name))
    check(dialog.getRole() == s.pyatspi.ROLE_DIALOG, "the window's role is " +
          dialog.getRoleName())
    left, top, width, height = s.client_area(window)
    extents = dialog.queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
    check((extents.x, extents.y, extents.width, extents.height) == (left, top, width, height),
          "the window's extents %s, on the screen %s" % (extents, (left, top, width, height)))

    controls = s.controls()
    check(len(controls) == 4, "%d controls, not 4" % len(controls))
    label = controls[0]
    check(label.getRole() == s.pyatspi.ROLE_LABEL, "the first control is a " +
          label.getRoleName())
    check(label.queryText().getText(0, -1) == DEFAULT_STATUS, "the label's text")
    # Each control's name, availability and focus are the backends' shared
    # case's (DialogTest.AssistiveTechnologyReadsEachControlsCaptionStateAndFocus).
    for control, caption in zip(controls, ["status", RESTORE, INSTALL, CLOSE]):
        states = s.states(control)
        place = tuple(round(v * scale) for v in PLACES[caption])
        extents = control.queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
        check((extents.x, extents.y, extents.width, extents.height) ==
              (left + place[0], top + place[1], place[2], place[3]),
              "%s at %s, designed at %s" % (caption, extents, place))
        check({s.pyatspi.STATE_SHOWING, s.pyatspi.STATE_VISIBLE} <= states,
              caption + " is not showing and visible")
        if control is label:
            continue
        check(control.getRole() == s.pyatspi.ROLE_PUSH_BUTTON, caption + " is no push button")
        check(s.pyatspi.STATE_FOCUSABLE in states, caption + " is not focusable")
        # As a GTK push button: a screen reader's "read the window" reads
        # the text of a focused object that has one, and nothing else.
        check(not s.offers_text(control), caption + " offers text")
        action = control.queryAction()
        check(action.nActions == 1 and action.getName(0) == "click",
              caption + " has no click action")


def case_tree(s):
    s.make_file("default")
    s.turn_on("IsEnabled")
    expect_tree(s, s.start(), 1)


def case_hidpi(s):
    s.make_file("default")
    s.turn_on("IsEnabled")
    s.desktop_scale(192)
    expect_tree(s, s.start(), 2)


def case_keyboard(s):
    s.make_file("default")
    s.turn_on("ScreenReaderEnabled")
    window = s.start()
    s.activate_dialog(window, INSTALL)
    for focused in (CLOSE, INSTALL, CLOSE):
        s.events.clear()
        s.key("Tab")
        s.wait_event("focus:", focused)
    s.events.clear()
    s.key("shift+Tab")
    s.wait_event("focus:", INSTALL)
    s.wait_event("object:state-changed:focused", CLOSE, 0)


def case_click(s):
    s.make_file("default")
    original = s.bytes()
    s.turn_on("ScreenReaderEnabled")
    s.start()
    s.listed()
    written = s.written()
    s.events.clear()
    s.button(INSTALL).queryAction().doAction(0)
    s.wait_event("object:property-change:accessible-name", NEW_STATUS)
    s.wait_switch(written, "new")
    s.wait_event("object:text-changed:insert", NEW_STATUS, text=NEW_STATUS)
    s.wait_event("object:text-changed:delete", text=DEFAULT_STATUS)
    for caption, enabled in ((RESTORE, 1), (INSTALL, 0)):
        s.wait_event("object:state-changed:enabled", caption, enabled)
        s.wait_event("object:state-changed:sensitive", caption, enabled)
    # The clicked button took the focus, and handed it on as it was disabled.
    s.wait_event("focus:", CLOSE)
    label = s.controls()[0]
    check(label.queryText().getText(0, -1) == NEW_STATUS, "the label's text after the switch")
    s.events.clear()
    written = s.written()
    s.button(RESTORE).queryAction().doAction(0)
    s.wait_event("object:text-changed:insert", DEFAULT_STATUS, text=DEFAULT_STATUS)
    s.wait_switch(written, "default")
    check(s.bytes() == original, "the switch back changed other bytes")


def case_activation(s):
    s.make_file("default")
    s.turn_on("IsEnabled")
    window = s.start()
    s.activate_dialog(window, INSTALL)
    s.focus_other_window()
    check(s.pyatspi.STATE_ACTIVE not in s.states(s.dialog()), "the dialog is still active")
    # Meanwhile another program switches the file; coming back reads it again.
    s.make_file("new")
    s.events.clear()
    s.focus_window(window)
    s.wait_event("window:activate", "Vantrel")
    s.wait_event("object:property-change:accessible-name", NEW_STATUS)
    s.wait_event("object:text-changed:insert", NEW_STATUS, text=NEW_STATUS)
    s.wait_event("object:state-changed:enabled", RESTORE, 1)
    s.wait_event("focus:")
    check(s.pyatspi.STATE_ACTIVE in s.states(s.dialog()), "the dialog is not active")


def case_held_then_let_go(s):
    """A host holds the file as the dialog opens; once it has let go,
    coming back to the dialog offers Install, and the keys are on it, as
    they would be had the dialog opened then."""
    s.make_file("default")
    s.turn_on("ScreenReaderEnabled")
    holder = open(s.terrain, "rb")
    window = s.start()
    s.activate_dialog(window, CLOSE)
    check(s.controls()[0].name == "Default installed - close the host to switch",
          "the status line reads " + repr(s.controls()[0].name))
    other = s.focus_other_window()
    holder.close()
    s.events.clear()
    s.focus_window(window)
    s.wait_event("object:state-changed:enabled", INSTALL, 1)
    s.wait_for("the focus to settle", lambda: s.focused() is not None and
               s.seen("window:activate", "Vantrel") is not None)
    check(s.focused() == INSTALL, "the focus is on %s" % s.focused())
    other.terminate()


def case_late(s):
    s.make_file("default")
    s.start()
    # The program is on the screen, and the bus has answered it: off.
    s.pump()
    check(s.application() is None, "listed before assistive technology was on")
    s.turn_on("ScreenReaderEnabled")
    s.listed()
    check(s.dialog().name == "Vantrel", "the dialog, once a screen reader has started")


def case_off_and_on(s):
    """Assistive technology is turned off (the screen reader ends, and with
    it the desktop's accessibility, which its start turned on): the program
    leaves the bus. It starts again: the program is back, whole, and tells
    the focus as before."""
    s.make_file("default")
    s.turn_on("ScreenReaderEnabled")
    window = s.start()
    s.activate_dialog(window, INSTALL)
    s.turn_on("ScreenReaderEnabled", False)
    s.turn_on("IsEnabled", False)
    s.wait_for("the program to leave the bus", lambda: s.application() is None)
    s.events.clear()
    s.turn_on("ScreenReaderEnabled")
    s.listed()
    check([c.name for c in s.controls()] == [DEFAULT_STATUS, RESTORE, INSTALL, CLOSE],
          "the dialog's controls, back on the bus: %s" % [c.name for c in s.controls()])
    # As at a first start: the active dialog, then its focus, once the
    # bridge listens.
    s.wait_event("window:activate", "Vantrel")
    s.wait_event("focus:", INSTALL)
    s.events.clear()
    s.key("Tab")
    s.wait_event("focus:", CLOSE)


def case_without_libraries(s):
    if os.geteuid() != 0 or shutil.which("unshare") is None or subprocess.run(
            ["unshare", "--mount", "true"], stderr=subprocess.DEVNULL).returncode != 0:
        print("skipped: hiding the libraries takes root and a mount namespace of its own")
        sys.exit(SKIPPED)
    s.make_file("default")
    s.turn_on("ScreenReaderEnabled")
    paths = []
    for name in LIBRARIES:
        found = subprocess.run(["sh", "-c", "ldconfig -p | awk -v n=%s '$1 == n {print $NF}'"
                                % name], capture_output=True, text=True).stdout.split()
        check(found, name + " is not installed: nothing to hide")
        paths.extend(found)
    empty = os.path.join(s.work, "empty")
    open(empty, "wb").close()
    # Each library, bound over by an empty file in a mount namespace of the
    # program's own: as good as missing, to the program alone.
    hide = ("program=$1; shift; "
            "for library; do mount --bind \"$0\" \"$library\" || exit 1; done; "
            "exec \"$program\"")
    window = s.start(["unshare", "--mount", "--propagation", "private", "sh", "-c", hide,
                      empty, "{program}"] + paths)
    left, top, _, _ = s.client_area(window)
    x, y, width, height = PLACES[INSTALL]
    written = s.written()
    # Not --sync: where the pointer is there already, it waits for a move
    # that never comes. The server takes the move before the click all the same.
    subprocess.run(["xdotool", "mousemove", str(left + x + width // 2),
                    str(top + y + height // 2), "click", "1"], check=True)
    s.wait_switch(written, "new")
    check(s.program_process.poll() is None, "the program ended")
    check(s.application() is None, "the program reached the bus without its libraries")


def case_key_listener(s):
    s.make_file("default")
    s.turn_on("ScreenReaderEnabled")
    window = s.start()
    s.activate_dialog(window, INSTALL)
    heard = []
    consume = [False]

    def listener(event):
        heard.append((event.type, event.event_string))
        return consume[0]

    s.pyatspi.Registry.registerKeystrokeListener(
        listener, mask=s.pyatspi.allModifiers(),
        kind=(s.pyatspi.KEY_PRESSED_EVENT, s.pyatspi.KEY_RELEASED_EVENT),
        synchronous=True, preemptive=True)
    s.key("Tab")
    s.wait_for("Tab at the key listener, pressed and released", lambda:
               (s.pyatspi.KEY_PRESSED_EVENT, "Tab") in heard and
               (s.pyatspi.KEY_RELEASED_EVENT, "Tab") in heard)
    s.wait_for("the focus on " + CLOSE, lambda: s.focused() == CLOSE)
    # A Tab the listener keeps, then one it lets through: from Close, the
    # focus ends on Install only if the first never reached the dialog.
    del heard[:]
    consume[0] = True
    s.key("Tab")
    s.wait_for("the kept Tab released", lambda: (s.pyatspi.KEY_RELEASED_EVENT, "Tab") in heard)
    consume[0] = False
    s.key("Tab")
    s.wait_for("the second Tab", lambda: heard.count((s.pyatspi.KEY_RELEASED_EVENT, "Tab")) == 2)
    s.wait_for("the focus to settle", lambda: s.focused() is not None and
               s.seen("focus:") is not None)
    check(s.focused() == INSTALL, "the kept Tab reached the dialog: the focus is on %s"
          % s.focused())


def expect_start(s, data_set, status, focused):
    """A screen reader turned on after the dialog is up and active hears
    the dialog activated, then the focus on its button."""
    if data_set is not None:
        s.make_file(data_set)
    window = s.start()
    s.focus_window(window)
    s.pump()
    check(s.application() is None, "listed before assistive technology was on")
    s.events.clear()
    s.turn_on("ScreenReaderEnabled")
    activated = s.wait_event("window:activate", "Vantrel")
    told = s.wait_event("focus:", focused)
    check(s.events.index(activated) < s.events.index(told), "the focus was told before the "
          "window's activation")
    check(s.seen("object:state-changed:active", "Vantrel", 1) is not None,
          "the dialog's active state was not told")
    check(s.controls()[0].name == status, "the status line reads " + repr(s.controls()[0].name))


def case_start_default(s):
    expect_start(s, "default", DEFAULT_STATUS, INSTALL)


def case_start_missing(s):
    expect_start(s, None, "No terrains/qtv7eur.lcf beside this program", CLOSE)


def words(text):
    """Where each word starts, as a word processor cuts a line: a word and
    the spaces and marks after it, up to the next word."""
    starts = [m.start() for m in re.finditer(r"\w+", text)]
    return list(zip([0] + starts[1:], starts[1:] + [len(text)]))


def case_text(s):
    s.make_file("default")
    s.turn_on("IsEnabled")
    s.start()
    label = s.controls()[0]
    text = label.queryText()
    check(text.characterCount == len(DEFAULT_STATUS), "the label's length")
    for start, end in words(DEFAULT_STATUS):
        for offset in (start, end - 1):
            got = text.getTextAtOffset(offset, s.pyatspi.TEXT_BOUNDARY_WORD_START)
            check((got[1], got[2]) == (start, end) and got[0] == DEFAULT_STATUS[start:end],
                  "the word at %d is %r, not %r" % (offset, got, DEFAULT_STATUS[start:end]))
    for offset in (0, 7, len(DEFAULT_STATUS) - 1):
        got = text.getTextAtOffset(offset, s.pyatspi.TEXT_BOUNDARY_LINE_START)
        check(tuple(got) == (DEFAULT_STATUS, 0, len(DEFAULT_STATUS)),
              "the line at %d is %r" % (offset, got))

    # The text's extents hold the ink that the screen shows of it, within
    # the label's frame, and hardly more.
    box = label.queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
    pixels = s.screen(box.x, box.y, box.width, box.height)
    ink = [(col, row) for row, line in enumerate(pixels) for col, rgb in enumerate(line)
           if sum(rgb) < 3 * 110]
    check(ink, "no status text on the screen")
    ink_left = box.x + min(c for c, _ in ink)
    ink_right = box.x + max(c for c, _ in ink) + 1
    ink_top = box.y + min(r for _, r in ink)
    ink_bottom = box.y + max(r for _, r in ink) + 1
    x, y, width, height = text.getRangeExtents(0, len(DEFAULT_STATUS), s.pyatspi.DESKTOP_COORDS)
    check(x <= ink_left <= x + 3 and x + width - 6 <= ink_right <= x + width + 1,
          "the text across %d..%d, its ink %d..%d" % (x, x + width, ink_left, ink_right))
    check(y <= ink_top and ink_bottom <= y + height,
          "the text down %d..%d, its ink %d..%d" % (y, y + height, ink_top, ink_bottom))
    first = text.getCharacterExtents(0, s.pyatspi.DESKTOP_COORDS)
    check(first[0] == x and 0 < first[2] < width, "the first character at %s" % (first,))
    middle = (x + width // 2, y + height // 2)
    offset = text.getOffsetAtPoint(middle[0], middle[1], s.pyatspi.DESKTOP_COORDS)
    check(0 < offset < len(DEFAULT_STATUS) - 1, "offset %d at the middle" % offset)


def case_notification(s):
    s.make_file("default")
    s.turn_on("ScreenReaderEnabled")
    window = s.start()
    s.activate_dialog(window, INSTALL)
    s.pyatspi.Registry.registerEventListener(s.events.append, "object:children-changed")
    s.events.clear()
    written = s.written()
    s.key("space")
    # The switch disables both its buttons as it starts, and the keys go on
    # to Close; the new status comes once the switch has ended.
    s.wait_switch(written, "new")
    shown = s.wait_event("object:state-changed:showing", NEW_STATUS, 1)
    check(shown.source.getRole() == s.pyatspi.ROLE_NOTIFICATION,
          "what showed the new status is a " + shown.source.getRoleName())
    check(shown.source.parent.name == "Vantrel", "the notification is not the dialog's")
    # Where it is: over the status line it tells, as the layout places it.
    left, top, _, _ = s.client_area(window)
    x, y, width, height = PLACES["status"]
    extents = shown.source.queryComponent().getExtents(s.pyatspi.DESKTOP_COORDS)
    check((extents.x, extents.y, extents.width, extents.height) ==
          (left + x, top + y, width, height), "the notification at %s, the status line at %s"
          % (extents, (left + x, top + y, width, height)))
    states = s.states(shown.source)
    check({s.pyatspi.STATE_ENABLED, s.pyatspi.STATE_SENSITIVE, s.pyatspi.STATE_SHOWING,
           s.pyatspi.STATE_VISIBLE} <= states, "the notification's states: %s" % sorted(states))
    told = s.wait_event("focus:", CLOSE)
    check(s.events.index(told) < s.events.index(shown), "the new status was told before the "
          "focus moved")
    # It is what the label says, and the label is still a label.
    label = s.controls()[0]
    check(label.getRole() == s.pyatspi.ROLE_LABEL and label.name == NEW_STATUS,
          "the status line after the switch")
    # The user's next key takes it away.
    s.events.clear()
    s.key("Tab")
    s.wait_event("object:state-changed:showing", NEW_STATUS, 0)
    check(len(s.controls()) == 4, "the notification stayed in the dialog")


def case_silent_bus(s):
    """A session bus that takes the connection and never answers: the
    dialog is painted and works all the same."""
    import socket
    s.make_file("default")
    silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    path = os.path.join(s.work, "silent-bus")
    silent.bind(path)
    silent.listen(8)
    s.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + path
    window = s.start()
    left, top, _, _ = s.client_area(window)
    x, y, width, height = PLACES["status"]

    def status_painted():
        pixels = s.screen(left + x, top + y, width, height)
        return any(sum(rgb) < 3 * 110 for line in pixels for rgb in line)
    # A bound of its own: the bus's own wait is 25 s and more.
    s.wait_for("status line painted", status_painted, seconds=5)
    written = s.written()
    bx, by, bwidth, bheight = PLACES[INSTALL]
    # Not --sync, as above.
    subprocess.run(["xdotool", "mousemove", str(left + bx + bwidth // 2),
                    str(top + by + bheight // 2), "click", "1"], check=True)
    s.wait_switch(written, "new")
    silent.close()


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case, program, make_terrain, display_file = sys.argv[1:]
    with open(display_file) as file:
        display = file.read().strip()
    session = Session(program, make_terrain, display)
    try:
        CASES[case](session)
        complaints = session.complaints()
        check(not complaints, "the program complained: " + "; ".join(complaints))
    except Failure as failure:
        print("FAILED: " + str(failure), file=sys.stderr)
        return 1
    finally:
        session.close()
    print("passed: " + case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
