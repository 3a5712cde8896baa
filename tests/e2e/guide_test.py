#!/usr/bin/env python3
"""The user's guide as a screen reader meets it, in a real X session:

- F1 in the editing area opens "Podręcznik", a dialog beside the main
  window; its text is read over AT-SPI, headings and sentences alike, and
  nothing goes into the editing area;
- from the contents (Alt+S) a section is chosen by typing its first
  letter, and Enter leaves the caret on its heading in the text, where
  the reader goes on;
- Esc closes the guide, F1 shows the same one again, and "Pomoc" >
  "Podręcznik" from the menu does too.

    guide_test.py PROGRAM"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import x_session  # noqa: E402
from x_session import check_equal  # noqa: E402

TITLE = "Podręcznik"
# What the guide must let a reader reach: a few headings and a sentence.
READ = ("Strony i separatory", "Pisanie i naprawa formatowania", "Zestawy",
        "Kopia niezapisanego tekstu",
        "Strona 0 to strona tytułowa. System wyświetlania jej nie pokazuje;")


def guide_text(window):
    return window.find(role="text", name="Tekst podręcznika")


def line_at_caret(node):
    """The line of the text the caret stands on, as a reader speaks it."""
    text = node.text
    caret = node.caret
    start = text.rfind("\n", 0, caret) + 1
    end = text.find("\n", caret)
    return text[start:end if end >= 0 else len(text)]


def read_with_f1_and_closed_with_esc(s, program, home):
    work = os.path.join(home, "praca")
    process = s.start_as_operator([program], work, home)
    reader = screen_reader.ScreenReader(s, process)
    s.wait_focus(s.wait_window("^Palvero$"))
    reader.wait_active_window("Palvero")

    s.key("F1")
    window = reader.wait_active_window(TITLE)
    check_equal("the role of the guide", window.role, "dialog")
    reader.wait_focused("the guide's text", "text", "Tekst podręcznika")
    # A text read line by line, which the operator cannot change.
    check_equal("the guide's text read-only",
                {"read-only", "multi-line"} <= guide_text(window).states
                and "editable" not in guide_text(window).states, True)
    text = reader.wait_for("the guide's text read", lambda: guide_text(window).text)
    absent = [words for words in READ if words not in text]
    check_equal("what the reader could not find in the guide", absent, [])
    check_equal("the editing area after F1", reader.editor_text(), "")

    # A section from the contents, reached by its access key.
    s.key("alt+s")
    reader.wait_focused("the contents", "tree", "Spis treści")
    # A letter goes to the next heading that begins with it, each key on
    # its own, however slowly the program takes them.
    for heading in ("Zanim zaczniesz pisać", "Zapisywanie", "Zestawy"):
        s.key("z")
        reader.wait_for(heading + " chosen in the contents",
                        lambda: window.find(states=("focused",), name=heading))
    s.key("Return")
    reader.wait_focused("the text after Enter", "text", "Tekst podręcznika")
    reader.wait_read("the line at the caret", lambda: line_at_caret(guide_text(window)),
                     "Zestawy")

    s.key("Escape")
    reader.wait_window_gone(TITLE)
    reader.wait_active_window("Palvero")
    s.key("F1")
    reader.wait_active_window(TITLE)
    s.key("Escape")
    reader.wait_window_gone(TITLE)
    reader.wait_active_window("Palvero")
    # "Pomoc" > "Podręcznik" by its access keys: still one guide.
    s.key("alt+o", "p")
    reader.wait_active_window(TITLE)
    check_equal("the guides shown", [w.name for w in reader.windows()].count(TITLE), 1)
    s.end_process(process)


def run(program):
    x_session.run_cases(program, "guide", (read_with_f1_and_closed_with_esc,))


if __name__ == "__main__":
    x_session.main(__doc__, run, screen_reader.missing())
