#!/usr/bin/env python3
"""The windows as a screen reader meets them, driven by real keys in a real
X session and read back over AT-SPI, each case in a fresh run of the
program:

- the status line and the page caption read as their texts and announce
  their changes while the operator types; the set list announces each entry;
- the open dialog passes on a name of a file that is not there, and the
  load's error is shown with nothing changed;
- the save dialog's name field holds exactly the name offered, every time;
- the secondary windows are dialogs; shown from hidden they start at their
  first field with the entry selected, shown while open they keep their
  focus; Esc leaves them open, Enter presses only the About box's button;
  after "OK" the operator types on in the editing area.

    windows_test.py PROGRAM"""

import functools
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import x_session  # noqa: E402
from x_session import check_equal  # noqa: E402

NAME_CHANGE = "object:property-change:accessible-name"


class Program:
    """One run of the program, started as an operator starts it (no
    arguments, its own folder as the current directory, settings kept out
    of the way), with a screen reader listening."""

    def __init__(self, session, program, home):
        self.s = session
        self.work = os.path.join(home, "praca")
        os.makedirs(os.path.join(self.work, "Zestawy"), exist_ok=True)
        self.process = session.start_as_operator([program], self.work, home)
        self.reader = screen_reader.ScreenReader(session, self.process)
        # The keys go where the X server has its focus, not where Qt has.
        session.wait_focus(session.wait_window("^Palvero$"))
        self.reader.wait_active_window("Palvero")

    def end(self):
        # Ended from outside: what it holds is not the point here.
        self.s.end_process(self.process)

    def open_window(self, letters, title):
        """Opens a window from the menu bar and waits for it to be active."""
        self.s.key("alt+" + letters[0], *letters[1:])
        return self.reader.wait_active_window(title)

    def new_text(self, number):
        """"Plik" > "Nowy" > "Tekst", the number typed over the last one,
        "OK" pressed from the keyboard."""
        self.open_window("pnt", "Nowy tekst")
        self.s.type(number)
        self.s.key("Tab", "space")
        self.reader.wait_active_window("Palvero")


def texts_read_and_changes_announced(p):
    s, reader = p.s, p.reader
    p.new_text("12")
    reader.wait_read("the title line in the editing area", lambda: reader.editor_lines()[0],
                     "   Tekst nr 00012")
    # The status line changes only on a key release in the editing area.
    s.key("ctrl+End")
    reader.wait_read("the status line of the title page", reader.status_line,
                     "Strona 0/0, kolumna: 0 (00012.txt)")
    check_equal("the caption of the title page", reader.page_caption(),
                "Strona tytułowa (nie będzie wyswietlana)")

    log = reader.listen(NAME_CHANGE)
    s.type("\r".join("wiersz %d" % i for i in range(1, 10)))
    reader.wait_read("the caption of page 1", reader.page_caption, "Strona 1")
    reader.wait_read("the status line of page 1", reader.status_line,
                     "Strona 1/1, kolumna: 8 (00012.txt)")
    check_equal("the caret", reader.caret_line_column(), (10, 8))
    log.wait_for("the status line's change announced",
                 lambda e: e.source_description == "Wiersz stanu")
    log.wait_for("the caption's change announced",
                 lambda e: e.source_role == "label" and e.source_name == "Strona 1")

    # The set list announces each entry.
    # Tab passes over the fields that are off: the title follows the number,
    # and after "Ustaw" the text number comes next.
    window = p.open_window("pnz", "Nowy zestaw")
    s.type("7")
    s.key("Tab")
    s.type("Tytuł")
    s.key("Tab", "space")
    log.clear()
    s.key("Tab")
    p.reader.wait_focused("the text number after Ustaw", "text", "Nr tekstu:")
    s.type("12")
    s.key("Tab")
    s.type("3")
    s.key("Tab", "space")
    entry = log.wait_for("the set list's change announced",
                         lambda e: (e.source_name or "").startswith("Wybrane teksty:"))
    listed = window.find(role="label", name=re.compile("^Wybrane teksty:"))
    check_equal("the set list", (entry.source_role, listed.name),
                ("label", "Wybrane teksty:\r\n\r\nTekst 12, stron: 3"))


def open_passes_a_missing_name_on(p, home):
    s, reader = p.s, p.reader
    before = reader.editor_text()
    missing = os.path.join(home, "nie ma takiego katalogu", "ani takiego pliku.txt")
    s.key("ctrl+o")
    reader.paste_into_file_dialog(missing)
    box = reader.wait_message_box()
    check_equal("the open error", box.text, "Cannot open file " + missing)
    s.key("Return")
    reader.wait_active_window("Palvero")
    check_equal("the editing area after the failed open", reader.editor_text(), before)


def save_offers_exactly_the_name(p, home):
    s, reader = p.s, p.reader

    def offered():
        s.key("ctrl+s")
        dialog = reader.wait_active_window("Zachowaj jako")
        return reader.wait_for("the name field", lambda: reader.file_name_field(dialog)).text

    # With no text open nothing is offered, the second time too.
    check_equal("the name offered with no text open", offered(), "")
    path = os.path.join(home, "pierwszy zapis.txt")
    reader.paste_into_file_dialog(path)
    check_equal("the buttons of the message", reader.wait_message_box().buttons, ["OK"])
    s.key("Return")
    reader.wait_active_window("Palvero")
    if not os.path.exists(path):
        raise AssertionError(path + " was not written")
    check_equal("the name offered after a save with no text open", offered(), "")
    s.key("Escape")
    reader.wait_active_window("Palvero")

    p.new_text("345")
    check_equal("the name offered for text 345", offered(), "00345.txt")
    s.key("Escape")
    reader.wait_active_window("Palvero")


def secondary_windows_focus_and_keys(p):
    s, reader = p.s, p.reader

    # Shown from hidden: the field, its entry selected, typing replaces it.
    window = p.open_window("pnt", "Nowy tekst")
    check_equal("the role of Nowy tekst", window.role, "dialog")
    p.reader.wait_focused("Nowy tekst opened", "text", "Numer pliku:")
    s.type("7")
    s.key("Escape", "Return")
    reader.wait_active_window("Nowy tekst")
    check_equal("the editing area after Esc and Enter in the field", reader.editor_text(), "")
    s.key("Tab")
    p.reader.wait_focused("Tab to OK", "push button", "OK")

    # Shown while open: only brought to the front.
    s.activate(s.wait_window("^Palvero$"))
    p.open_window("pnt", "Nowy tekst")
    p.reader.wait_focused("Nowy tekst brought to the front", "push button", "OK")

    # Closed by the window manager, shown again.
    s.key("alt+F4")
    reader.wait_window_gone("Nowy tekst")
    p.open_window("pnt", "Nowy tekst")
    p.reader.wait_focused("Nowy tekst shown again", "text", "Numer pliku:")
    field = reader.focused()
    check_equal("the selected entry", field.selected_text, "7")
    s.type("12")
    reader.wait_read("the entry typed over", lambda: field.text, "12")

    # After OK the operator types on in the editing area.
    s.key("Tab", "space")
    reader.wait_active_window("Palvero")
    p.reader.wait_focused("the editing area after OK", "text", reader.editing_area().name)
    s.type("ala")
    reader.wait_read("the typed line", reader.editor_text, "   Tekst nr 00012\nala")

    # The set window: its first enabled field whatever had the focus.
    window = p.open_window("pnz", "Nowy zestaw")
    check_equal("the role of Nowy zestaw", window.role, "dialog")
    p.reader.wait_focused("Nowy zestaw opened", "text", "Nr zestawu:")
    s.key("Tab")
    p.reader.wait_focused("Tab to the title", "text", "Tytuł:")
    s.key("Escape")
    reader.wait_active_window("Nowy zestaw")
    s.key("alt+F4")
    reader.wait_window_gone("Nowy zestaw")
    p.open_window("pnz", "Nowy zestaw")
    p.reader.wait_focused("Nowy zestaw shown again", "text", "Nr zestawu:")
    s.key("alt+F4")
    reader.wait_window_gone("Nowy zestaw")

    # The About box: Esc leaves it open, Enter presses "Zamknij".
    window = p.open_window("oo", "O programie")
    check_equal("the role of the About box", window.role, "dialog")
    s.key("Escape")
    reader.wait_active_window("O programie")
    s.key("Return")
    reader.wait_window_gone("O programie")


def in_a_fresh_run(case, with_home=False):
    """The case with a program of its own, ended from outside afterwards."""
    @functools.wraps(case)
    def run_case(s, program, home):
        started = Program(s, program, home)
        case(started, home) if with_home else case(started)
        started.end()
    return run_case


def run(program):
    x_session.run_cases(program, "windows", (
        in_a_fresh_run(texts_read_and_changes_announced),
        in_a_fresh_run(open_passes_a_missing_name_on, with_home=True),
        in_a_fresh_run(save_offers_exactly_the_name, with_home=True),
        in_a_fresh_run(secondary_windows_focus_and_keys),
    ), folders=())


if __name__ == "__main__":
    x_session.main(__doc__, run, screen_reader.missing())
