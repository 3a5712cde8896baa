#!/usr/bin/env python3
"""Finding words and going to pages, as the operator meets them: real keys
in a real X session, read back over AT-SPI. A text of five pages is opened
from the command line; Ctrl+G goes to a page (status line, caption, caret)
and refuses a page out of range with a message naming the range; Ctrl+F
finds a pair of words broken over a line end, F3 and Shift+F3 go on and
wrap with the bar saying so, a word that is not there gives "Nie
znaleziono", each outcome spoken as a notification from the bar, a group
named "Znajdź"; Esc goes back to the text with the match selected;
Ctrl+Page Down and Up go from page to page.

    find_and_pages_test.py PROGRAM"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import x_session  # noqa: E402
from x_session import check_equal  # noqa: E402

SHOWING = "object:state-changed:showing"


def text_lines():
    """40 lines, pages 0 to 4: "ma kota" broken over the end of lines 3 and 20."""
    lines = []
    for i in range(40):
        if i % 9 == 8:
            lines.append("-" * 20)
        else:
            lines.append("wiersz %d" % i)
    lines[0] = "   Tekst nr 00007"
    lines[3], lines[4] = "Ala ma", "kota i psa"
    lines[20], lines[21] = "Ola ma", "kota też"
    return lines


def offset_of_line(lines, n):
    """Where line n starts in the text a screen reader reads ("\\n" ends lines)."""
    return sum(len(line) + 1 for line in lines[:n])


class Program:
    def __init__(self, session, program, home, path):
        self.s = session
        self.process = session.start_as_operator([program, path], home, home)
        self.reader = screen_reader.ScreenReader(session, self.process)
        session.wait_focus(session.wait_window("^Palvero$"))
        self.reader.wait_active_window("Palvero")

    def outcome(self):
        """What the find bar says of the last search."""
        label = self.reader.main_window().find(
            role="label", where=lambda n: n.description == "Wynik wyszukiwania")
        if label is None:
            raise AssertionError("no find outcome in the main window")
        return label.name


def go_to_page(p, lines, path):
    s, reader = p.s, p.reader
    s.key("ctrl+g")
    dialog = reader.wait_active_window("Przejdź do strony")
    check_equal("the role of the dialog", dialog.role, "dialog")
    p.reader.wait_focused("the page field", "text", "Numer strony (0–4):")
    if dialog.find(role="label", name="Numer strony (0–4):") is None:
        raise AssertionError("the range is not read:\n" + dialog.dump())
    s.type("3")
    s.key("Return")
    reader.wait_active_window("Palvero")
    reader.wait_read("the status line on page 3", reader.status_line,
                     "Strona 3/4, kolumna: 0 (%s)" % path)
    check_equal("the caption on page 3", reader.page_caption(), "Strona 3")
    check_equal("the caret on page 3", reader.caret_offset(), offset_of_line(lines, 27))

    # Out of range: refused, the dialog stays open.
    s.key("ctrl+g")
    reader.wait_active_window("Przejdź do strony")
    s.type("5")
    s.key("Return")
    box = reader.wait_message_box()
    check_equal("the refusal", box.text, "Numer strony musi być liczbą od 0 do 4.")
    s.key("Return")
    reader.wait_active_window("Przejdź do strony")
    s.key("Escape")
    reader.wait_active_window("Palvero")
    check_equal("the caret after the refusal", reader.caret_offset(), offset_of_line(lines, 27))


def find_words(p, lines, path):
    s, reader = p.s, p.reader
    first, second = offset_of_line(lines, 3) + 4, offset_of_line(lines, 20) + 4
    area = reader.editing_area()

    def selection():
        """The selected text and the caret, as one string to wait for."""
        return "%r at %d" % (area.selected_text, reader.caret_offset())

    def match(start):
        # The widget's caret stands at the end of the match.
        return "%r at %d" % ("ma\nkota", start + 7)

    s.key("ctrl+Home")
    s.key("ctrl+f")
    p.reader.wait_focused("the find field", "text", "Znajdź:")
    # The bar is a named group, which a screen reader names as the focus
    # comes into it.
    bar = reader.main_window().find(role="panel", name="Znajdź")
    if bar is None or bar.find(role="text", name="Znajdź:") is None:
        raise AssertionError("the find field is in no group named Znajdź:\n"
                             + reader.main_window().dump())
    # An outcome is spoken as a notification that appears, each time.
    log = reader.listen(SHOWING)
    # Capitals find small letters, a space finds the line end.
    s.type("MA KOTA")
    reader.wait_read("the first match", selection, match(first))
    check_equal("the outcome of the first match", p.outcome(), "")
    steps = (
        ("F3", second, ""),
        ("F3", first, "Od początku tekstu"),
        ("shift+F3", second, "Od końca tekstu"),
    )
    for key, start, outcome in steps:
        s.key(key)
        reader.wait_read("the match after " + key, selection, match(start))
        reader.wait_read("the outcome after " + key, p.outcome, outcome)
    for outcome in ("Od początku tekstu", "Od końca tekstu"):
        log.wait_for(outcome + " spoken", lambda e: e.source_role == "notification"
                     and e.detail1 == 1 and e.source_name == outcome)
    log.clear()
    s.type("x")
    reader.wait_read("the outcome of a word not there", p.outcome, "Nie znaleziono")
    log.wait_for("Nie znaleziono spoken", lambda e: e.source_role == "notification"
                 and e.detail1 == 1 and e.source_name == "Nie znaleziono")
    check_equal("the match kept", selection(), match(second))
    reader.wait_read("the status line at the match", reader.status_line,
                     "Strona 2/4, kolumna: 4 (%s)" % path)
    s.key("Escape")
    p.reader.wait_focused("the editing area after Esc", "text", area.name)
    check_equal("the match still selected", selection(), match(second))


def page_by_page(p, lines, path):
    s, reader = p.s, p.reader
    s.key("ctrl+Home")
    for key, page in (("ctrl+Next", 1), ("ctrl+Next", 2), ("ctrl+Prior", 1)):
        s.key(key)
        reader.wait_read("the caption after " + key, reader.page_caption, "Strona %d" % page)
        reader.wait_read("the status line after " + key, reader.status_line,
                         "Strona %d/4, kolumna: 0 (%s)" % (page, path))
        check_equal("the caret after " + key, reader.caret_offset(),
                    offset_of_line(lines, 9 * page))


def five_pages_from_the_command_line(s, program, home):
    lines = text_lines()
    path = os.path.join(home, "00007.txt")
    with open(path, "wb") as f:
        f.write("\r\n".join(lines).encode("cp1250"))
    p = Program(s, program, home, path)
    p.reader.wait_read("the opened text", p.reader.editor_text, "\n".join(lines))
    go_to_page(p, lines, path)
    find_words(p, lines, path)
    page_by_page(p, lines, path)
    s.end_process(p.process)


def run(program):
    x_session.run_cases(program, "find and pages", (five_pages_from_the_command_line,),
                        folders=())


if __name__ == "__main__":
    x_session.main(__doc__, run, screen_reader.missing())
