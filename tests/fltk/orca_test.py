#!/usr/bin/python3
"""orca_test.py CASE PROGRAM MAKE_TERRAIN

The Linux program as Orca, a real screen reader, speaks it: what Orca says
is what its debug log records as "SPEECH OUTPUT". Each run has a virtual
display of its own with a window manager (openbox), as a desktop has, so
that the other GUI tests keep a display without one; a session bus and an
accessibility bus of its own; speech-dispatcher's dummy module as the voice;
and a process namespace of its own, so that nothing it starts outlives it
(speech-dispatcher's own daemon among them). It starts itself there.

Cases:
  opens     the dialog's name and status line, then the focused button;
            after Space on Install, the button that took the focus as the
            switch began, then the new status as a notification
  no_file   with no terrain file, the dialog and the reason, then Close
  say_all   say all (the keypad's plus) from the focused button: the
            dialog's name and status line, then the button, as for a
            GTK 3 dialog

Also fails where the program printed a GLib or ATK critical or warning.
Exits 77 (skipped) where Orca, speech-dispatcher, openbox or a process
namespace are missing.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
WAIT = 30.0  # seconds: a bound on a loaded machine, never a pace
INSIDE = "VANTREL_ORCA_TEST_INSIDE"
TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
# Orca 43 writes its debug log through a buffer that it never flushes while
# it runs: started through this, it flushes after each line.
FLUSHING_ORCA = r'''
import runpy, sys
from orca import debug
write = debug.println
def println(*args, **options):
    write(*args, **options)
    if debug.debugFile:
        debug.debugFile.flush()
debug.println = println
sys.argv = ["orca"] + sys.argv[1:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
'''


class Failure(Exception):
    pass


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIPPED)


def start_inside():
    """Runs this script again inside its namespace, display and buses."""
    for tool, package in (("/usr/bin/orca", "orca"), ("/usr/bin/openbox", "openbox"),
                          ("/usr/lib/speech-dispatcher-modules/sd_dummy", "speech-dispatcher"),
                          ("/usr/libexec/at-spi-bus-launcher", "at-spi2-core")):
        if not os.path.exists(tool):
            skip("no %s (%s)" % (tool, package))
    if shutil.which("unshare") is None or subprocess.run(
            ["unshare", "--pid", "--fork", "--mount-proc", "true"],
            stderr=subprocess.DEVNULL).returncode != 0:
        skip("a process namespace of its own takes root and unshare")
    command = ["unshare", "--pid", "--fork", "--mount-proc",
               os.path.join(TOOLS, "with-xvfb.sh"), "dbus-run-session", "--",
               "/usr/bin/python3", os.path.abspath(__file__)] + sys.argv[1:]
    env = {k: v for k, v in os.environ.items() if k != "VANTREL_XVFB_DISPLAY"}
    env[INSIDE] = "1"
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL).returncode


class Session:
    """Orca with its voice and buses, then the program beside a terrain file."""

    def __init__(self, program, make_terrain):
        self.program = program
        self.make_terrain = make_terrain
        self.work = tempfile.mkdtemp(prefix="vantrel-orca-")
        home = os.path.join(self.work, "home")
        speechd = os.path.join(home, ".config", "speech-dispatcher")
        os.makedirs(speechd)
        # With no sound card, speech-dispatcher needs a sink and a module
        # that says nothing aloud; Orca logs what it says either way.
        with open("/etc/speech-dispatcher/speechd.conf") as system:
            conf = system.read()
        with open(os.path.join(speechd, "speechd.conf"), "w") as own:
            own.write(conf + '\nAudioOutputMethod "alsa"\nDefaultModule dummy\n')
        with open(os.path.join(home, ".asoundrc"), "w") as sink:
            sink.write("pcm.!default { type null }\n")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("GTK_MODULES", "GNOME_ACCESSIBILITY", "NO_AT_BRIDGE",
                                 "XDG_CONFIG_HOME", INSIDE)}
        self.env.update(HOME=home, GSETTINGS_BACKEND="memory", XDG_RUNTIME_DIR=self.work)
        self.processes = []
        self.stderr = None
        self.log = os.path.join(self.work, "orca-debug")

        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def call(*arguments):
            return bus.call_sync(*arguments, None, Gio.DBusCallFlags.NONE, -1, None).unpack()
        self.wait_for("the accessibility bus", lambda: call(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)))[0])
        # What a screen reader does as it starts.
        for prop in ("IsEnabled", "ScreenReaderEnabled"):
            call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                 GLib.Variant("(ssv)", ("org.a11y.Status", prop, GLib.Variant("b", True))))
        self.spawn(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A settings folder of its own, empty: no first-run questions.
        settings = os.path.join(self.work, "orca")
        os.makedirs(settings)
        self.spawn(["/usr/bin/python3", "-c", FLUSHING_ORCA, "-d", "braille", "-u", settings,
                    "--debug-file=" + self.log], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        self.wait_for("Orca's start", lambda: "Screen reader on." in self.said())

    def spawn(self, command, **options):
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, env=self.env, **options)
        self.processes.append(process)
        return process

    def close(self):
        # The namespace ends whatever these leave.
        for process in reversed(self.processes):
            process.kill()
            process.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def wait_for(self, what, condition):
        deadline = time.monotonic() + WAIT
        while not condition():
            if time.monotonic() > deadline:
                raise Failure("no %s within %g s; Orca said %s" % (what, WAIT, self.said()))
            time.sleep(0.05)

    def said(self):
        """Each utterance of Orca's so far."""
        try:
            with open(self.log, errors="replace") as log:
                lines = log.read().splitlines()
        except FileNotFoundError:
            return []
        # SPEECH OUTPUT: 'what it said' and the voice, as {...} or [{...}]
        spoken = (re.search(r"SPEECH OUTPUT: '(.*)'\s*(?:[\[{]|$)", line) for line in lines)
        return [found.group(1) for found in spoken if found]

    def hear(self, since, utterances):
        """Waits for the utterances, in this order, after the first since."""
        def heard():
            said = self.said()[since:]
            at = 0
            for utterance in utterances:
                if utterance not in said[at:]:
                    return False
                at = said.index(utterance, at) + 1
            return True
        self.wait_for(" then ".join(repr(u) for u in utterances), heard)

    def start(self, data_set):
        host = os.path.join(self.work, "host")
        os.makedirs(os.path.join(host, "terrains"))
        if data_set is not None:
            subprocess.run([self.make_terrain, os.path.join(host, "terrains", "qtv7eur.lcf"),
                            data_set], check=True)
        installed = os.path.join(host, "vantrel")
        shutil.copy(self.program, installed)
        self.stderr = open(os.path.join(self.work, "stderr"), "w+")
        self.spawn([installed], cwd=self.work, stderr=self.stderr)

    def complaints(self):
        if self.stderr is None:
            return []
        self.stderr.seek(0)
        return [line for line in self.stderr.read().splitlines()
                if "-CRITICAL" in line or "-WARNING" in line]


def case_opens(s):
    since = len(s.said())
    s.start("default")
    s.hear(since, ["Vantrel dialog Currently Installed - Default Orlestan.",
                   "Install new data for Orlestan area push button."])
    since = len(s.said())
    subprocess.run(["xdotool", "key", "space"], check=True)
    s.hear(since, ["Close push button.", "notification Currently Installed - NEW Orlestan."])


def case_no_file(s):
    since = len(s.said())
    s.start(None)
    s.hear(since, ["Vantrel dialog No terrains/qtv7eur.lcf beside this program.",
                   "Close push button."])


def case_say_all(s):
    since = len(s.said())
    s.start("default")
    s.hear(since, ["Install new data for Orlestan area push button."])
    since = len(s.said())
    subprocess.run(["xdotool", "key", "KP_Add"], check=True)
    s.hear(since, ["Vantrel dialog Currently Installed - Default Orlestan",
                   "Install new data for Orlestan area push button."])


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    if INSIDE not in os.environ:
        return start_inside()
    case, program, make_terrain = sys.argv[1:]
    session = None
    try:
        session = Session(program, make_terrain)
        CASES[case](session)
        complaints = session.complaints()
        if complaints:
            raise Failure("the program complained: " + "; ".join(complaints))
    except Failure as failure:
        print("FAILED: " + str(failure), file=sys.stderr)
        return 1
    finally:
        if session is not None:
            session.close()
    print("passed: " + case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
