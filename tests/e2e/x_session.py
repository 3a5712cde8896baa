"""A virtual X screen with a keyboard and a window manager, for driving the
program as an operator would: Xvfb, the Polish keyboard layout, openbox, and
xdotool for real key and mouse events. The session also runs its own D-Bus
session bus and accessibility bus, so that screen_reader.py reads the
program as a screen reader does. Every process started here is ended when
the session closes."""

import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Skip rather than fail where the tools are missing; CTest reads this code.
SKIP = 77
TOOLS = ("Xvfb", "xdotool", "openbox", "setxkbmap", "dbus-daemon", "xclip")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


# The header block of page 0, as every page text file begins.
TITLE_PAGE_HEADER = b"<------------------>\r\n<- Strona nr: 000 ->\r\n<------------------>\r\n"


def check_equal(what, actual, expected):
    """Fails the test with both values when they differ."""
    if actual != expected:
        raise AssertionError("%s: expected %r, read %r" % (what, expected, actual))


def main(doc, run, missing=()):
    """The entry point of an end-to-end test script: `run(program)` with the
    built program's absolute path, the one argument. Skipped, not failed,
    where a tool the test needs is missing (`missing` names more of them)."""
    if len(sys.argv) != 2:
        sys.exit(doc)
    absent = missing_tools() + list(missing)
    if absent:
        print("skipped: missing " + ", ".join(absent))
        sys.exit(SKIP)
    run(os.path.abspath(sys.argv[1]))


def run_cases(program, name, cases, folders=("praca",), before=None):
    """The frame every test script shares: a home folder of its own holding
    `folders`, `before(program, home)` if given, then one X session in which
    each `case(session, program, home)` runs in turn, the program's output
    shown when one fails; the folder is removed whatever happens."""
    home = tempfile.mkdtemp(prefix="palvero-%s-" % name.replace(" ", "-"))
    try:
        for folder in folders:
            os.makedirs(os.path.join(home, folder))
        if before is not None:
            before(program, home)
        with XSession() as s:
            with s.program_output_on_failure():
                for case in cases:
                    case(s, program, home)
                    print("ok: " + case.__name__)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("%s: all read as expected" % name)


def new_text(session, reader, number):
    """"Plik" > "Nowy" > "Tekst" from the keyboard: the number typed over the
    field's entry, "OK" pressed with the space bar; returns once the main
    window is active again."""
    session.menu("p", "n", "t")
    reader.wait_active_window("Nowy tekst")
    session.key("ctrl+a")
    session.type(number)
    session.key("Tab", "space")
    reader.wait_active_window("Palvero")


class Timeout(Exception):
    pass


def missing_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER)
    return missing


def wait_until(what, condition, timeout=30.0, interval=0.05):
    """Polls until condition() gives a true value and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout("timed out waiting for " + what)
        time.sleep(interval)


class XSession:
    def __init__(self, width=1280, height=1024):
        self.work = tempfile.mkdtemp(prefix="palvero-x-")
        self.processes = []
        self.env = dict(os.environ)
        # xdotool types Polish letters only in a UTF-8 locale.
        self.env["LC_ALL"] = "C.UTF-8"
        self.env.pop("LANGUAGE", None)
        # The buses put their sockets here, away from the user's own.
        self.env["XDG_RUNTIME_DIR"] = os.path.join(self.work, "runtime")
        os.mkdir(self.env["XDG_RUNTIME_DIR"], 0o700)
        try:
            self._start_server(width, height)
            self._start_buses()
            self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def _spawn(self, args, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(args, env=kwargs.pop("env", self.env),
                                   start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start_server(self, width, height):
        # -displayfd picks a free display, so the session runs beside other X
        # servers; -noreset keeps the keyboard layout when a client leaves.
        read_end, write_end = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     "%dx%dx24" % (width, height), "-dpi", "96", "-noreset",
                     "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        wait_until("the X server", lambda: self.run_ok(["xdotool", "getdisplaygeometry"]))
        # Without the Polish layout xdotool drops letters it has no key for.
        self.run(["setxkbmap", "pl"])

    def _start_buses(self):
        # A session bus of our own, and on it the launcher of the
        # accessibility bus, which starts the registry at once; programs and
        # the screen reader find the accessibility bus through the session bus.
        read_end, write_end = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork",
                     "--print-address=%d" % write_end], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            address = pipe.readline().strip()
        if not address:
            raise RuntimeError("the D-Bus session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self._spawn([BUS_LAUNCHER, "--launch-immediately"])
        wait_until("the accessibility bus", lambda: self.run_ok(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"]))

    def _start_window_manager(self):
        # Without a window manager the focus is lost when a dialog closes.
        ready = os.path.join(self.work, "wm-ready")
        self._spawn(["openbox", "--startup", "touch " + ready])
        wait_until("the window manager", lambda: os.path.exists(ready))

    def start_program(self, args, cwd, extra_env=None):
        env = dict(self.env)
        # Qt otherwise joins the accessibility bus only when a screen reader
        # has announced itself through the desktop's settings.
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        # Each start keeps its recovery copies apart, so that a program ended
        # with unsaved work does not ask the next one; a test that means to
        # recover names a folder of its own.
        env["XDG_STATE_HOME"] = tempfile.mkdtemp(prefix="state-", dir=self.work)
        env.update(extra_env or {})
        log = open(os.path.join(self.work, "program.log"), "wb")
        return self._spawn(args, cwd=cwd, env=env, stdout=log, stderr=subprocess.STDOUT)

    def start_as_operator(self, args, cwd, home, extra_env=None):
        """Starts the program as an operator starts it: on this X display at
        scale 1, with `home` as its home and settings folder and a runtime
        folder of its own in it."""
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = {"QT_QPA_PLATFORM": "xcb", "HOME": home, "XDG_CONFIG_HOME": home,
               "XDG_RUNTIME_DIR": runtime, "QT_SCALE_FACTOR": "1"}
        env.update(extra_env or {})
        return self.start_program(args, cwd=cwd, extra_env=env)

    def program_log(self):
        path = os.path.join(self.work, "program.log")
        if not os.path.exists(path):
            return ""
        with open(path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    @contextlib.contextmanager
    def program_output_on_failure(self):
        """Prints what the program wrote when the block fails: its warnings
        tell more than the assertion does."""
        try:
            yield
        except BaseException:
            sys.stderr.write("program output:\n" + self.program_log())
            raise

    def run(self, args):
        return subprocess.run(args, env=self.env, check=True, capture_output=True,
                              text=True, timeout=60).stdout

    def run_ok(self, args):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=60)
        return result.returncode == 0 and (result.stdout or True)

    def set_clipboard(self, text):
        """Owns the clipboard with the text until end_process() is called
        with what this returns."""
        process = self._spawn(["xclip", "-quiet", "-selection", "clipboard"],
                              stdin=subprocess.PIPE)
        process.stdin.write(text.encode("utf-8"))
        process.stdin.close()
        wait_until("the clipboard", lambda: self.run_ok(
            ["xclip", "-o", "-selection", "clipboard"]) == text)
        return process

    def end_process(self, process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=10)

    # Windows and focus.

    def find_windows(self, name):
        """The visible windows whose title matches the regular expression."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                env=self.env, capture_output=True, text=True, timeout=60)
        return [int(w) for w in result.stdout.split()]

    def wait_window(self, name, timeout=30.0):
        return wait_until("a window named " + name, lambda: self.find_windows(name)[:1],
                          timeout)[0]

    def focused(self):
        result = subprocess.run(["xdotool", "getwindowfocus"], env=self.env,
                                capture_output=True, text=True, timeout=60)
        try:
            return int(result.stdout.strip())
        except ValueError:
            return None

    def window_name(self, window):
        result = subprocess.run(["xdotool", "getwindowname", str(window)], env=self.env,
                                capture_output=True, text=True, timeout=60)
        return result.stdout.rstrip("\n") if result.returncode == 0 else None

    def wait_focus(self, window, timeout=30.0):
        wait_until("the focus on window %d" % window, lambda: self.focused() == window, timeout)

    def wait_focus_away(self, windows, timeout=30.0):
        """Waits for a window other than those given to take the focus (a
        dialog that has just opened) and returns it."""
        def other():
            focus = self.focused()
            return focus if focus and focus not in windows else None
        return wait_until("a new window to take the focus", other, timeout)

    def activate(self, window):
        self.run(["xdotool", "windowactivate", "--sync", str(window)])
        self.wait_focus(window)

    # Keyboard and mouse. Enter is "\r": a "\n" arrives as Linefeed, which
    # Qt does not take for Return.

    def type(self, text, delay_ms=15):
        self.run(["xdotool", "type", "--delay", str(delay_ms), text])

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "40"] + list(keys))

    def menu(self, *letters):
        """Walks the program's menu bar as an operator does: Alt with the
        first letter, then each further letter once the menu the one before
        opened is on the screen (each menu is a window of its own). A letter
        sent earlier, on a loaded machine, reaches the editing area instead."""
        keys = ["alt+" + letters[0]] + list(letters[1:])
        # A menu's window carries no title of its own: every window counts.
        shown = len(self.find_windows(""))

        def opened(count):
            return lambda: len(self.find_windows("")) >= shown + count
        # A window just started sometimes drops its first Alt+letter on a
        # loaded machine (seen under the sanitizer build only); as an
        # operator would, the key is pressed again when no menu came.
        for attempt in range(3):
            self.key(keys[0])
            try:
                wait_until("the menu opened by %r" % (keys[0],), opened(1), 5.0)
                break
            except Timeout:
                if attempt == 2:
                    raise
                print("no menu after %r: pressed again" % (keys[0],), file=sys.stderr)
        for count, key in enumerate(keys[1:-1], start=2):
            self.key(key)
            wait_until("the menu opened by %r" % (key,), opened(count))
        if len(keys) > 1:
            self.key(keys[-1])

    def click(self, window, x, y):
        """Clicks the left button at a point given in the window's own
        coordinates."""
        self.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y),
                  "click", "1"])

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
