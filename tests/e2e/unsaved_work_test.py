#!/usr/bin/env python3
"""Unsaved work and opening a text from the desktop, as the operator meets
them: real keys in a real X session, the question, the error box and the
editing area read back over AT-SPI. Typed text, then "Wyjdź": the question;
Anuluj keeps text and program; Alt+F4 (the window manager's close, as the
close box): the question, Nie ends the program; a saved text ends at once;
Tak saves through the real save dialog, the file's bytes exact, then the
program ends; "Otwórz" with unsaved text asks first. `palvero
relative/name.txt` starts with the text open; a missing file gives the open
error and a working empty window.

    unsaved_work_test.py PROGRAM"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import x_session  # noqa: E402
from x_session import check_equal  # noqa: E402

QUESTION = "Tekst nie został zapisany. Zapisać zmiany?"
BLOCK0 = x_session.TITLE_PAGE_HEADER


class Program:
    """One run of the program, started as an operator starts it, with a
    screen reader listening."""

    def __init__(self, session, program, home, args=()):
        self.s = session
        self.work = os.path.join(home, "praca")
        self.process = session.start_as_operator([program] + list(args), self.work, home)
        self.reader = screen_reader.ScreenReader(session, self.process)
        self.reader.wait_window("Palvero")

    def new_text_typed(self, number, text):
        """A new text from "Plik" > "Nowy" > "Tekst", and text typed below
        its first line."""
        self.reader.wait_active_window("Palvero")
        x_session.new_text(self.s, self.reader, number)
        self.s.key("ctrl+End")
        self.s.type(text)
        first = "   Tekst nr %05d" % int(number)
        self.reader.wait_read("the typed text", self.reader.editor_text, first + "\n" + text)

    def question(self):
        box = self.reader.wait_message_box()
        check_equal("the question", box.text, QUESTION)
        check_equal("its buttons", sorted(box.buttons), ["Anuluj", "Nie", "Tak"])
        return box

    def alive(self):
        return self.process.poll() is None

    def wait_ended(self, what):
        try:
            self.process.wait(timeout=20)
        except Exception:
            raise AssertionError("the program did not end after " + what)
        check_equal("the exit code after " + what, self.process.returncode, 0)

    def end_without_question(self):
        self.s.menu("p", "w")
        self.wait_ended("Wyjdź with nothing unsaved")


def cancel_keeps_everything_then_nie_ends(s, program, home):
    p = Program(s, program, home)
    p.new_text_typed("12", "Ala ma kota")
    reader = p.reader
    # "Plik" > "Wyjdź": the question; Esc is Anuluj.
    s.menu("p", "w")
    p.question()
    s.key("Escape")
    reader.wait_active_window("Palvero")
    check_equal("the text after Anuluj", reader.editor_text(), "   Tekst nr 00012\nAla ma kota")
    if not p.alive():
        raise AssertionError("Anuluj ended the program")
    # "Otwórz" asks before its dialog; Anuluj shows no dialog.
    s.key("ctrl+o")
    p.question()
    s.key("Escape")
    reader.wait_active_window("Palvero")
    check_equal("the text after Otwórz and Anuluj", reader.editor_text(),
                "   Tekst nr 00012\nAla ma kota")
    # Alt+F4, the window manager's close: the question again; Nie ends.
    s.key("alt+F4")
    p.question()
    s.key("alt+n")
    p.wait_ended("Nie")


def tak_saves_then_ends(s, program, home):
    p = Program(s, program, home)
    p.new_text_typed("7", "Żółw")
    s.key("alt+F4")
    p.question()
    s.key("Return")  # Tak, the default
    path = os.path.join(home, "zapisane", "00007.txt")
    p.reader.paste_into_file_dialog(path)
    box = p.reader.wait_message_box()
    check_equal("the save's message", box.text, "Plik został zapisany we wskazanej lokalizacji.")
    s.key("Return")
    p.wait_ended("Tak and a save")
    with open(path, "rb") as f:
        check_equal("the saved file", f.read(),
                    BLOCK0 + "   Tekst nr 00007\r\nŻółw\r\n".encode("cp1250"))


def saved_text_ends_at_once(s, program, home):
    """Opened from the command line, by a relative name, as "Otwórz" opens
    it; left untouched, "Wyjdź" ends at once."""
    folder = os.path.join(home, "praca", "teksty")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "00012.txt"), "wb") as f:
        f.write(BLOCK0 + b"Ala\r\n" + b"".join(b"w%d\r\n" % i for i in range(1, 8))
                + BLOCK0.replace(b"000", b"001") + "Łódź\r\n".encode("cp1250"))
    p = Program(s, program, home, ["teksty/00012.txt"])
    reader = p.reader
    expected = "\n".join(["Ala"] + ["w%d" % i for i in range(1, 8)] + ["-" * 20, "Łódź", ""])
    reader.wait_read("the opened text", reader.editor_text, expected)
    # At the start of the line behind the last block, as after "Otwórz".
    check_equal("the caret", reader.caret_line_column(), (9, 0))
    # The status line follows the next key released in the editing area.
    reader.wait_active_window("Palvero")
    s.key("shift")
    absolute = os.path.join(home, "praca", "teksty", "00012.txt")
    reader.wait_read("the status line", reader.status_line,
                     "Strona 1/1, kolumna: 0 (%s)" % absolute)
    p.end_without_question()


def missing_file_gives_the_open_error(s, program, home):
    p = Program(s, program, home, ["brak.txt"])
    box = p.reader.wait_message_box()
    check_equal("the error", box.text,
                "Cannot open file " + os.path.join(home, "praca", "brak.txt"))
    s.key("Return")
    p.reader.wait_active_window("Palvero")
    check_equal("the area after the error", p.reader.editor_text(), "")
    # The window works on: a new text, which is unsaved work then.
    p.new_text_typed("3", "dalej")
    s.menu("p", "w")
    p.question()
    s.key("alt+n")
    p.wait_ended("Nie")


def run(program):
    x_session.run_cases(program, "unsaved work",
                        (cancel_keeps_everything_then_nie_ends, tak_saves_then_ends,
                         saved_text_ends_at_once, missing_file_gives_the_open_error),
                        folders=("praca", "zapisane"))


if __name__ == "__main__":
    x_session.main(__doc__, run, screen_reader.missing())
