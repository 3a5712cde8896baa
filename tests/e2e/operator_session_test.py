#!/usr/bin/env python3
"""An operator's session with the built program in a real X window, driven
by real key and mouse events: a new text 12, three pages typed with Polish
letters, a long line and a word too long to wrap, a line lengthened on an
earlier page and "Napraw formatowanie", a save through the file dialog, a
reopen, one more line and a second save, and a set composed in the set
window. The files are compared byte for byte with bytes built here from
the expected lines, not by the program's own writer.

    operator_session_test.py PROGRAM"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_session  # noqa: E402

SEPARATOR = "-" * 20


def page_text_file(lines):
    """The page text file of the given counted lines: the header block of
    page 0, each line with CR LF, and the block of the next page in place of
    every ninth line."""
    def block(page):
        number = ("%03d" % page)[:3]
        edge = "<------------------>\r\n"
        return edge + "<- Strona nr: " + number + " ->\r\n" + edge

    out = block(0)
    for i, line in enumerate(lines):
        out += block(i // 9 + 1) if i % 9 == 8 else line + "\r\n"
    return out.encode("cp1250")


# The text as typed, line by line ("\r" is Enter). The sixth line is wrapped
# while it is typed, the word on page 1 is broken after its 20th character,
# and each page's first key closes the page before it with a separator.
TYPED_PAGES = (
    "Zażółć gęślą jaźń\r"
    "ZAŻÓŁĆ GĘŚLĄ JAŹŃ\r"
    "Pchnąć w tę łódź\r"
    "jeża lub ośm skrzyń\r"
    "fig.\r"
    "Ala ma kota a kot ma Alę i psa\r"
    "Strona pierwsza\r"
    "Konstantynopolitańczykowianeczka\r"
    "Łódź, Gdańsk, Kraków\r"
    "Świętokrzyskie\r"
    "Żółw\r"
    "ćma\r"
    "koniec strony 1\r"
    "Strona druga\r"
    "źdźbło\r"
    "Na tym kończymy."
)

# After the line "fig." on the title page has been lengthened to 22
# characters and the layout repaired: it is wrapped at its last space among
# the first 21, and every later line moves down by one, so both separators
# are put in again one line further on.
AFTER_REPAIR = [
    "   Tekst nr 00012",
    "Zażółć gęślą jaźń",
    "ZAŻÓŁĆ GĘŚLĄ JAŹŃ",
    "Pchnąć w tę łódź",
    "jeża lub ośm skrzyń",
    "fig. Dalej idzie",
    "tekst",
    "Ala ma kota a kot ma",
    SEPARATOR,
    "Alę i psa",
    "Strona pierwsza",
    "Konstantynopolitańcz",
    "ykowianeczka",
    "Łódź, Gdańsk, Kraków",
    "Świętokrzyskie",
    "Żółw",
    "ćma",
    SEPARATOR,
    "koniec strony 1",
    "Strona druga",
    "źdźbło",
    "Na tym kończymy.",
]

# The set: number 7, a title broken after the space in front of its 20th
# character (Windows-1250, CR CR LF line ends, nothing after "</Z>").
SET_TITLE = "Wiadomości z Łodzi i okolic"
SET_FILE = ("<T>\r\r\nWiadomości z Łodzi \r\r\ni okolic\r\r\n</T>\r\r\n<Z>\r\r\n"
            "00012;003;\r\r\n00345;010;\r\r\n</Z>").encode("cp1250")

# Places of controls, in the windows' own coordinates. The tool buttons lie
# below the menu bar; 38 falls within them whatever the menu bar's height
# between 0 and 37 pixels.
REPAIR_BUTTON = (228, 38)
NEW_TEXT_OK = (136, 76)
SET_NUMBER = (140, 26)
SET_TITLE_FIELD = (140, 50)
SET_USTAW = (108, 84)
SET_TEXT_NUMBER = (140, 130)
SET_PAGE_COUNT = (140, 154)
SET_DODAJ = (108, 188)
SET_ZAPISZ = (108, 476)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_bytes(what, path, expected):
    if not os.path.exists(path):
        raise AssertionError("%s: %s was not written" % (what, path))
    actual = read(path)
    if actual != expected:
        raise AssertionError("%s: %s differs\n expected %r\n   actual %r"
                             % (what, path, expected, actual))


class Operator:
    def __init__(self, session, main):
        self.s = session
        self.main = main

    def expect_main_focused(self, after):
        # An unexpected message box would hold the focus instead.
        self.s.wait_focus(self.main, timeout=20)
        focus = self.s.focused()
        if focus != self.main:
            raise AssertionError("after %s the focus is on %r" % (after, self.s.window_name(focus)))

    def menu(self, *letters):
        """Opens the menu bar with Alt and follows the items' letters."""
        self.s.menu(*letters)

    def file_dialog(self, path, shortcut):
        self.s.key(shortcut)
        dialog = self.s.wait_focus_away([self.main])
        # Qt's own dialog takes a full path typed into its name field.
        self.s.key("ctrl+a")
        self.s.type(path + "\r")
        return dialog

    def close_message_box(self, opened_from):
        box = self.s.wait_focus_away(opened_from)
        name = self.s.window_name(box)
        if name != "Palvero":
            raise AssertionError("expected a message box, found %r" % name)
        self.s.key("Return")

    def save(self, path):
        dialog = self.file_dialog(path, "ctrl+s")
        self.close_message_box([self.main, dialog])
        self.expect_main_focused("saving " + path)

    def open(self, path):
        self.file_dialog(path, "ctrl+o")
        self.expect_main_focused("opening " + path)


def run(program):
    home = tempfile.mkdtemp(prefix="palvero-e2e-")
    try:
        session(program, home)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def session(program, home):
    work = os.path.join(home, "praca")
    os.makedirs(os.path.join(work, "Zestawy"))
    first = os.path.join(home, "tekst-00012.txt")
    second = os.path.join(home, "tekst-00012-dopisany.txt")
    with x_session.XSession() as s:
        # Started as an operator starts it: no arguments, its own folder as
        # the current directory, settings and caches kept out of the way.
        app = s.start_as_operator([program], work, home)
        with s.program_output_on_failure():
            main = s.wait_window("^Palvero$")
            s.wait_focus(main)
            op = Operator(s, main)

            # "Plik" > "Nowy" > "Tekst", the number typed, "OK" clicked.
            op.menu("p", "n", "t")
            new_text = s.wait_window("^Nowy tekst$")
            s.wait_focus(new_text)
            s.type("12")
            s.click(new_text, *NEW_TEXT_OK)
            op.expect_main_focused("the new text")

            s.key("ctrl+End")
            s.type(TYPED_PAGES)
            # Back on the title page, "fig." gets longer; no layout runs there.
            s.key("ctrl+Home", "Down", "Down", "Down", "Down", "Down", "End")
            s.type(" Dalej idzie tekst")
            s.click(main, *REPAIR_BUTTON)
            op.expect_main_focused("the repair")
            op.save(first)
            check_bytes("the typed text", first, page_text_file(AFTER_REPAIR))

            # Reopened, one line added at the end, saved under another name.
            # The first key on the last page runs the repair (the keys before
            # it were typed on the title page), which puts the caret behind
            # the last line: Enter starts the new line there.
            op.open(first)
            s.key("ctrl+End")
            s.type("\rDopisane po otwarciu")
            op.save(second)
            check_bytes("the reopened text", second,
                        page_text_file(AFTER_REPAIR + ["Dopisane po otwarciu"]))
            check_bytes("the first file after reopening", first, page_text_file(AFTER_REPAIR))

            # "Plik" > "Nowy" > "Zestaw": number, title, "Ustaw", two texts
            # with "Dodaj", "Zapisz".
            op.menu("p", "n", "z")
            set_window = s.wait_window("^Nowy zestaw$")
            s.wait_focus(set_window)
            s.click(set_window, *SET_NUMBER)
            s.type("7")
            s.click(set_window, *SET_TITLE_FIELD)
            s.type(SET_TITLE)
            s.click(set_window, *SET_USTAW)
            for number, pages in (("12", "3"), ("345", "10")):
                s.click(set_window, *SET_TEXT_NUMBER)
                s.key("ctrl+a")
                s.type(number)
                s.click(set_window, *SET_PAGE_COUNT)
                s.key("ctrl+a")
                s.type(pages)
                s.click(set_window, *SET_DODAJ)
            s.click(set_window, *SET_ZAPISZ)
            op.close_message_box([main, set_window])
            check_bytes("the set", os.path.join(work, "Zestawy", "00007.txt"), SET_FILE)
            if os.listdir(os.path.join(work, "Zestawy")) != ["00007.txt"]:
                raise AssertionError("Zestawy holds %r" % os.listdir(os.path.join(work, "Zestawy")))

            # "Plik" > "Wyjdź" ends the program normally.
            s.wait_focus(main)
            op.menu("p", "w")
            code = app.wait(timeout=30)
            if code != 0:
                raise AssertionError("the program ended with %d" % code)
    print("operator session: all files as expected")


if __name__ == "__main__":
    x_session.main(__doc__, run)
