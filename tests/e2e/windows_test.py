#!/usr/bin/env python3
"""The windows as a screen reader meets them, driven by real keys in a real
X session and read back over AT-SPI: what the status line and the page
caption read while the operator types, the message box after a save
through the real file dialog.

    windows_test.py PROGRAM"""

import os
import shutil
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import x_session  # noqa: E402


class Program:
    """The program started as an operator starts it, with a screen reader
    listening: no arguments, its own folder as the current directory, and
    settings and caches kept out of the way."""

    def __init__(self, session, program, home):
        self.s = session
        self.work = os.path.join(home, "praca")
        os.makedirs(os.path.join(self.work, "Zestawy"))
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.process = session.start_program([program], cwd=self.work, extra_env={
            "QT_QPA_PLATFORM": "xcb", "HOME": home, "XDG_CONFIG_HOME": home,
            "XDG_RUNTIME_DIR": runtime, "QT_SCALE_FACTOR": "1"})
        self.reader = screen_reader.ScreenReader(session, self.process)
        self.reader.wait_active_window("Palvero")

    def new_text(self, number):
        """"Plik" > "Nowy" > "Tekst", the number typed, "OK" pressed from
        the keyboard (Enter in the field does not press it)."""
        self.s.key("alt+p", "n", "t")
        self.reader.wait_active_window("Nowy tekst")
        self.s.key("ctrl+a")
        self.s.type(number)
        self.s.key("Tab", "space")
        self.reader.wait_active_window("Palvero")


def reads_what_the_operator_sees(s, program):
    """The status line and the page caption read as their texts, and
    follow the caret from the title page to page 1."""
    reader = program.reader
    program.new_text("12")
    reader.wait_read("the title line in the editing area", lambda: reader.editor_lines()[0],
                     "   Tekst nr 00012")
    # The status line changes only on a key release in the editing area.
    s.key("ctrl+End")
    reader.wait_read("the status line of the title page", reader.status_line,
                     "Strona 0/0, kolumna: 0 (00012.txt)")
    check_equal("the caption of the title page", reader.page_caption(),
                "Strona tytułowa (nie będzie wyswietlana)")
    s.type("\r".join("wiersz %d" % i for i in range(1, 10)))
    reader.wait_read("the caption of page 1", reader.page_caption, "Strona 1")
    reader.wait_read("the status line of page 1", reader.status_line,
                     "Strona 1/1, kolumna: 8 (00012.txt)")
    check_equal("the caret", reader.caret_line_column(), (10, 8))


def save_reads_its_message(s, program, home):
    """A save through the real dialog with a long pasted path, and the
    message box read and answered."""
    reader = program.reader
    folder = os.path.join(home, "bardzo długa nazwa katalogu " * 3).rstrip()
    os.makedirs(folder)
    path = os.path.join(folder, "zapisany tekst.txt")
    s.key("ctrl+s")
    reader.paste_into_file_dialog(path)
    box = reader.wait_message_box()
    check_equal("the message", box.text, "Plik został zapisany we wskazanej lokalizacji.")
    check_equal("the buttons", box.buttons, ["OK"])
    s.key("Return")
    reader.wait_active_window("Palvero")
    if not os.path.exists(path):
        raise AssertionError("%s was not written" % path)


def check_equal(what, actual, expected):
    if actual != expected:
        raise AssertionError("%s: expected %r, read %r" % (what, expected, actual))


def run(program):
    home = tempfile.mkdtemp(prefix="palvero-windows-")
    try:
        with x_session.XSession() as s:
            try:
                started = Program(s, program, home)
                reads_what_the_operator_sees(s, started)
                save_reads_its_message(s, started, home)
            except BaseException:
                sys.stderr.write("program output:\n" + s.program_log())
                raise
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("windows: all read as expected")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    missing = x_session.missing_tools() + screen_reader.missing()
    if missing:
        print("skipped: missing " + ", ".join(missing))
        sys.exit(x_session.SKIP)
    run(os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    main()
