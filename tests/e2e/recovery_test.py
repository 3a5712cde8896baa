#!/usr/bin/env python3
"""Unsaved work that outlives the program, as the operator meets it: text
typed into a new text and into an opened file, then the program killed
(SIGKILL two seconds after the last key, SIGTERM at once after it, the X
server killed under it); the next start asks about the text by name, Tak
gives the area back as it was (read over AT-SPI), and "Zapisz" writes the
bytes the lost program would have written. Two programs at once: only the
copy of the one that died is offered. A disk that fills up under the copy:
one message, the copy kept under /var/tmp (the program's own, in a mount
namespace), and the next start says where it was.

    recovery_test.py PROGRAM"""

import os
import errno
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import x_session  # noqa: E402
from x_session import check_equal  # noqa: E402

OFFER = "Znaleziono tekst, który nie został zapisany: %s, "
OFFER_END = ". Przywrócić go?"
UNSAVED = "Tekst nie został zapisany. Zapisać zmiany?"
BLOCK0 = x_session.TITLE_PAGE_HEADER


class Program:
    """One run of the program over a recovery folder shared by the runs of
    one case."""

    def __init__(self, session, program, home, state, args=(), wait_main=True):
        self.s = session
        self.work = os.path.join(home, "praca")
        self.process = session.start_as_operator([program] + list(args), self.work, home,
                                                 {"XDG_STATE_HOME": state})
        self.reader = screen_reader.ScreenReader(session, self.process)
        self.reader.wait_window("Palvero")

    def new_text_typed(self, number, text):
        self.reader.wait_active_window("Palvero")
        x_session.new_text(self.s, self.reader, number)
        self.s.key("ctrl+End")
        self.s.type(text)
        expected = "   Tekst nr %05d\n%s" % (int(number), text)
        self.reader.wait_read("the typed text", self.reader.editor_text, expected)
        return expected

    def offer(self, name):
        """The question about a text left unsaved; returns the box."""
        box = self.reader.wait_message_box()
        if not (box.text.startswith(OFFER % name) and box.text.endswith(OFFER_END)):
            raise AssertionError("the offer names %r: read %r" % (name, box.text))
        check_equal("its buttons", sorted(box.buttons), ["Anuluj", "Nie", "Tak"])
        return box

    def save_as(self, path):
        self.reader.wait_active_window("Palvero")
        self.s.key("ctrl+s")
        self.reader.paste_into_file_dialog(path)
        box = self.reader.wait_message_box()
        check_equal("the save's message", box.text,
                    "Plik został zapisany we wskazanej lokalizacji.")
        self.s.key("Return")

    def quit_saved(self):
        self.reader.wait_active_window("Palvero")
        self.s.menu("p", "w")
        self.wait_ended("Wyjdź", 0)

    def kill(self, number):
        os.kill(self.process.pid, number)
        self.wait_ended("signal %d" % number, -number)

    def wait_ended(self, what, code):
        try:
            self.process.wait(timeout=20)
        except Exception:
            raise AssertionError("the program did not end after " + what)
        check_equal("the exit code after " + what, self.process.returncode, code)


def copies(state):
    folder = os.path.join(state, "palvero", "recovery")
    return sorted(n for n in os.listdir(folder) if n.endswith(".journal"))


def restored_and_saved(s, program, home, state, name, expected, saved_bytes, args=()):
    """The next start: the offer, Tak (the default), the area as it was,
    and "Zapisz" writing what the lost program would have written."""
    p = Program(s, program, home, state, args)
    p.offer(name)
    s.key("Return")
    p.reader.wait_read("the restored text", p.reader.editor_text, expected)
    target = os.path.join(home, "zapisane", "odzyskany.txt")
    p.save_as(target)
    with open(target, "rb") as f:
        check_equal("the saved file", f.read(), saved_bytes)
    os.remove(target)
    p.quit_saved()
    check_equal("the copies once saved and ended", copies(state), [])


def killed_new_text(s, program, home):
    state = tempfile.mkdtemp(dir=home)
    p = Program(s, program, home, state)
    expected = p.new_text_typed("7", "Żółw ma dom")
    time.sleep(2.0)
    p.kill(signal.SIGKILL)
    restored_and_saved(s, program, home, state, "00007.txt", expected,
                       BLOCK0 + "   Tekst nr 00007\r\nŻółw ma dom\r\n".encode("cp1250"))


def killed_opened_file(s, program, home):
    """Opened from the command line and started again the same way: the
    restored text is the file's, so it is not opened over."""
    state = tempfile.mkdtemp(dir=home)
    path = os.path.join(home, "praca", "00012.txt")
    with open(path, "wb") as f:
        f.write(BLOCK0 + b"Ala\r\n")
    p = Program(s, program, home, state, [path])
    p.reader.wait_read("the opened text", p.reader.editor_text, "Ala\n")
    p.reader.wait_active_window("Palvero")
    s.key("ctrl+End")
    s.type("kot łódź")
    p.reader.wait_read("the typed text", p.reader.editor_text, "Ala\nkot łódź")
    time.sleep(2.0)
    p.kill(signal.SIGKILL)
    restored_and_saved(s, program, home, state, path, "Ala\nkot łódź",
                       BLOCK0 + "Ala\r\nkot łódź\r\n".encode("cp1250"), [path])
    with open(path, "rb") as f:
        check_equal("the opened file, untouched", f.read(), BLOCK0 + b"Ala\r\n")


def terminated_at_once(s, program, home):
    """SIGTERM straight after the last key loses nothing, and the program
    ends by the signal without a question."""
    for number in (signal.SIGTERM, signal.SIGHUP):
        state = tempfile.mkdtemp(dir=home)
        p = Program(s, program, home, state)
        expected = p.new_text_typed("3", "ostatni klawisz")
        p.kill(number)
        restored_and_saved(s, program, home, state, "00003.txt", expected,
                           BLOCK0 + b"   Tekst nr 00003\r\nostatni klawisz\r\n")


def x_server_killed(program, home, state):
    """The X server dies under the program straight after the last key,
    well within the copy's hand-over interval. Driven by keys alone: the
    screen reader of this process stays with the session that goes on."""
    with x_session.XSession() as s:
        process = s.start_as_operator([program], os.path.join(home, "praca"), home,
                                      {"XDG_STATE_HOME": state})
        main = s.wait_window("^Palvero$")
        s.activate(main)
        s.menu("p", "n", "t")
        s.wait_focus(s.wait_window("^Nowy tekst$"))
        s.key("ctrl+a")
        s.type("5")
        s.key("Tab", "space")
        s.wait_focus(main)
        s.key("ctrl+End")
        s.type("serwer padł")
        time.sleep(0.3)
        s.processes[0].kill()  # Xvfb, the session's first process
        try:
            process.wait(timeout=20)
        except Exception:
            raise AssertionError("the program outlived its X server")
        log = s.program_log()
    if "X11 connection broke" not in log:
        raise AssertionError("the program did not end by its lost X connection:\n" + log)


def two_programs_one_killed(s, program, home):
    """The copy of a program still running is never offered; the copy kept
    by Anuluj waits, and a program ended normally leaves none."""
    state = tempfile.mkdtemp(dir=home)
    dead = Program(s, program, home, state)
    dead.new_text_typed("1", "pierwszy")
    live = Program(s, program, home, state)
    live.new_text_typed("2", "drugi")
    time.sleep(2.0)
    dead.kill(signal.SIGKILL)
    check_equal("the copies of both", len(copies(state)), 2)
    third = Program(s, program, home, state)
    third.offer("00001.txt")
    s.key("Escape")  # Anuluj
    third.reader.wait_active_window("Palvero")
    time.sleep(1.0)
    check_equal("the window after Anuluj", third.reader.active_window().name, "Palvero")
    third.quit_saved()
    # The live program ends normally: Nie, and its copy goes.
    live.reader.wait_active_window("Palvero")
    s.activate(s.wait_window("^Palvero$"))
    live.reader.wait_active_window("Palvero")
    s.menu("p", "w")
    box = live.reader.wait_message_box()
    check_equal("the question", box.text, UNSAVED)
    s.key("alt+n")
    live.wait_ended("Nie", 0)
    check_equal("the copies left", len(copies(state)), 1)


def filled_up(path):
    """Writes a file into the folder until its disk is full."""
    with open(os.path.join(path, "wypelnienie"), "wb", buffering=0) as f:
        for size in (65536, 1):
            try:
                while True:
                    f.write(b"f" * size)
            except OSError as error:
                if error.errno != errno.ENOSPC:
                    raise


def with_var_tmp(program, var_tmp):
    """The program in a mount namespace of its own whose /var/tmp is the
    test's folder: the second folder of the copy is the program's real one,
    the machine's own is not touched."""
    return ["--mount", "--propagation", "private", "sh", "-c",
            'mount --bind "$1" /var/tmp && shift && exec "$@"', "sh", var_tmp, program]


def disk_full_while_typing(s, program, home):
    base = tempfile.mkdtemp(dir=home)
    state = os.path.join(base, "stan")
    var_tmp = os.path.join(base, "var-tmp")
    fallback = "/var/tmp/palvero-%d/recovery" % os.geteuid()
    kept = os.path.join(var_tmp, "palvero-%d" % os.geteuid(), "recovery")
    mounted = []
    try:
        for point, options in ((state, "size=64k,mode=0755"), (var_tmp, "size=2m,mode=1777")):
            os.makedirs(point)
            subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", point], check=True)
            mounted.append(point)
        p = Program(s, "unshare", home, state, with_var_tmp(program, var_tmp))
        p.new_text_typed("4", "pełny dysk")
        time.sleep(2.0)
        filled_up(state)
        # A paste larger than what the copy's last page has left.
        clipboard = s.set_clipboard("kot " * 1500)
        p.reader.wait_active_window("Palvero")
        s.key("ctrl+v")
        box = p.reader.wait_message_box()
        check_equal("the message", box.text.split("\n"),
                    ["Nie można zapisać kopii niezapisanego tekstu w folderze:",
                     os.path.join(state, "palvero", "recovery"),
                     "Kopia jest teraz przechowywana w folderze:", fallback])
        s.key("Return")
        # More keys and another paste: nothing more is said.
        p.reader.wait_active_window("Palvero")
        s.type("dalej")
        s.key("ctrl+v")
        time.sleep(3.0)
        check_equal("the window after more keys", p.reader.active_window().name, "Palvero")
        s.end_process(clipboard)
        typed = p.reader.editor_text()
        p.kill(signal.SIGTERM)
        check_equal("the copies in the full folder", copies(state), [])
        check_equal("the copies under /var/tmp",
                    len([n for n in os.listdir(kept) if n.endswith(".journal")]), 1)

        # Room again: the next start says where the copy was and restores it.
        os.remove(os.path.join(state, "wypelnienie"))
        p = Program(s, "unshare", home, state, with_var_tmp(program, var_tmp))
        box = p.reader.wait_message_box()
        check_equal("the message at start", box.text.split("\n"),
                    ["Kopia niezapisanego tekstu była przechowywana w folderze:", fallback])
        s.key("Return")
        p.offer("00004.txt")
        s.key("Return")
        p.reader.wait_read("the restored text", p.reader.editor_text, typed)
        p.reader.wait_active_window("Palvero")
        s.menu("p", "w")
        check_equal("the question", p.reader.wait_message_box().text, UNSAVED)
        s.key("alt+n")
        p.wait_ended("Nie", 0)
        check_equal("the copies under /var/tmp at the end",
                    [n for n in os.listdir(kept) if n.endswith(".journal")], [])
    finally:
        for point in reversed(mounted):
            subprocess.run(["umount", "-l", point])


def lost_x_state(home):
    """The recovery folder of the program whose X server was killed."""
    return os.path.join(home, "stan-po-utracie-x")


def kill_the_x_server_first(program, home):
    # In an X session of its own, before the one the other cases share.
    os.makedirs(lost_x_state(home), mode=0o700)
    x_server_killed(program, home, lost_x_state(home))


def x_server_killed_then_restored(s, program, home):
    restored_and_saved(s, program, home, lost_x_state(home), "00005.txt",
                       "   Tekst nr 00005\nserwer padł",
                       BLOCK0 + b"   Tekst nr 00005\r\nserwer pad\xb3\r\n")


def run(program):
    x_session.run_cases(program, "recovery",
                        (x_server_killed_then_restored, killed_new_text, killed_opened_file,
                         terminated_at_once, two_programs_one_killed, disk_full_while_typing),
                        folders=("praca", "zapisane"), before=kill_the_x_server_first)


if __name__ == "__main__":
    x_session.main(__doc__, run, screen_reader.missing())
