#!/usr/bin/env python3
"""The editing area as the operator types into it, read back over AT-SPI:
Shift+Return and keypad Enter break the line as Return does, Ctrl+Return
does nothing; a file whose last line has no line end opens through the real
dialog with the caret reaching, on Ctrl+End, the end of that line, where
typing goes on; typed past a wrap and onto a new page, Ctrl+Z takes the text
back one key at a time, text and caret as they were before each key, and
Ctrl+Shift+Z brings it back the same way.

    typing_test.py PROGRAM"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import x_session  # noqa: E402
from x_session import check_equal  # noqa: E402

BLOCK0 = x_session.TITLE_PAGE_HEADER


class Program:
    def __init__(self, session, program, home):
        self.s = session
        self.process = session.start_as_operator([program], os.path.join(home, "praca"), home)
        self.reader = screen_reader.ScreenReader(session, self.process)
        self.reader.wait_window("Palvero")
        self.reader.wait_active_window("Palvero")

    def new_text(self, number):
        x_session.new_text(self.s, self.reader, number)
        self.s.key("ctrl+End")
        # The first line comes with its line break; the caret goes below it.
        first = "   Tekst nr %05d\n" % int(number)
        self.wait_state("the new text", (first, len(first)))
        return first

    def state(self):
        return self.reader.editor_text(), self.reader.caret_offset()

    def wait_state(self, what, expected, timeout=20.0):
        """Waits until text and caret read as expected."""
        last = [None]

        def check():
            last[0] = self.state()
            return last[0] == expected
        try:
            self.reader.wait_for(what, check, timeout)
        except x_session.Timeout:
            raise AssertionError("%s: expected %r, read %r" % (what, expected, last[0]))

    def end(self):
        self.s.end_process(self.process)


def enter_with_modifiers(s, program, home):
    p = Program(s, program, home)
    first = p.new_text("5")
    s.type("ab")
    s.key("shift+Return")
    s.type("cd")
    s.key("KP_Enter")
    s.type("ef")
    s.key("shift+KP_Enter")
    s.type("gh")
    s.key("ctrl+Return", "alt+Return")
    s.type("i")
    p.wait_state("the text typed with Enter keys",
                 (first + "ab\ncd\nef\nghi", len(first) + 12))
    p.end()


def file_without_final_line_end(s, program, home):
    path = os.path.join(home, "praca", "bez konca.txt")
    with open(path, "wb") as f:
        f.write(BLOCK0 + b"   Tekst nr 00009\r\nostatni wiersz")
    p = Program(s, program, home)
    s.key("ctrl+o")
    p.reader.paste_into_file_dialog(path)
    p.reader.wait_active_window("Palvero")
    text = "   Tekst nr 00009\nostatni wiersz"
    p.wait_state("the opened file", (text, 0))
    s.key("ctrl+End")
    p.wait_state("the caret after Ctrl+End", (text, len(text)))
    p.reader.wait_read("the status line", p.reader.status_line,
                       "Strona 0/0, kolumna: 14 (%s)" % path)
    s.type("x")
    p.wait_state("typing on the last line", (text + "x", len(text) + 1))
    p.end()


def undo_key_by_key(s, program, home):
    p = Program(s, program, home)
    first = p.new_text("1")
    # Page 0 filled up to its last text line.
    s.type("".join("l%d\r" % i for i in range(1, 7)))
    base = first + "".join("l%d\n" % i for i in range(1, 7))
    p.wait_state("page 0", (base, len(base)))
    # On past a wrap and onto page 1, one key at a time.
    states = [p.state()]
    for c in "ala ma kota i psa ma kota\rx":
        s.type(c)
        p.reader.wait_for("the key %r to arrive" % c, lambda: p.state() != states[-1])
        states.append(p.state())
    check_equal("the typed text", states[-1][0],
                base + "ala ma kota i psa ma\n" + "-" * 20 + "\nkota\nx\n")
    for k in range(len(states) - 1, 0, -1):
        s.key("ctrl+z")
        p.wait_state("after undoing key %d" % k, states[k - 1])
    for k in range(1, len(states)):
        s.key("ctrl+shift+z")
        p.wait_state("after redoing key %d" % k, states[k])
    p.end()


def run(program):
    x_session.run_cases(program, "typing",
                        (enter_with_modifiers, file_without_final_line_end, undo_key_by_key))


if __name__ == "__main__":
    x_session.main(__doc__, run, screen_reader.missing())
