#!/usr/bin/env python3
"""Spelling as the operator meets it in a real X session: Polish text typed
with real keys, a right click on a misspelt word, the suggestion chosen
from the menu, the correction undone with Ctrl+Z, and the menu opened from
the keyboard; what the text and the menu hold is read back over AT-SPI.
The marks themselves reach no screen reader (they are not in the document);
the window tests check them.

Uses the system's Polish dictionary when hunspell-pl is installed, else the
tests' own (tests/data/spelling), through PALVERO_DICTIONARY_DIR.

    spelling_test.py PROGRAM"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import windows_test  # noqa: E402
import x_session  # noqa: E402
from x_session import check_equal  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM_DICTIONARY = "/usr/share/hunspell"
TEST_DICTIONARY = os.path.join(HERE, "..", "data", "spelling")


class Menu:
    """The context menu as a screen reader follows it: Qt keeps popup menus
    out of the application's tree of windows, so the items are known by the
    focus events of the item the keys move to."""

    def __init__(self, s, reader):
        self.s = s
        self.log = reader.listen("object:state-changed:focused")

    def key(self, key):
        """Presses the key and returns the name of the menu item it moved to."""
        self.log.clear()
        self.s.key(key)
        event = self.log.wait_for("a menu item focused after " + key,
                                  lambda e: e.source_role == "menu item" and e.detail1 == 1)
        return event.source_name

    def close(self):
        """Esc, and the focus back in the editing area."""
        self.log.clear()
        self.s.key("Escape")
        self.log.wait_for("the editing area focused again",
                          lambda e: e.source_role == "text" and e.detail1 == 1)

    def stop(self):
        self.log.stop()


def right_click_word(s, reader, word):
    """A right click in the middle of the first `word` of the text, where
    the window shows it. The character's place is asked in the window's own
    coordinates (those on the screen that Qt 6.4 reports leave out the window
    manager's frame), and Qt 6.4 places every line of the editor where the
    first one is: the line's own height is added here."""
    text = reader.editor_text()
    offset = text.index(word) + len(word) // 2
    line = text.count("\n", 0, offset)
    atspi = screen_reader.Atspi
    box = atspi.Text.get_character_extents(reader.editing_area().accessible, offset,
                                           atspi.CoordType.WINDOW)
    window = s.wait_window("^Palvero$")
    s.run(["xdotool", "mousemove", "--window", str(window), str(box.x + box.width // 2),
           str(box.y + line * box.height + box.height // 2), "click", "3"])


def spelling_session(s, program):
    reader = program.reader
    program.new_text("7")
    s.key("ctrl+End")
    s.type("Zażółć gęślą jaźń\rAla ma kota błendny ")
    typed = "   Tekst nr 00007\nZażółć gęślą jaźń\nAla ma kota błendny "
    reader.wait_read("the typed text", reader.editor_text, typed)

    # A correct word: the editor's own menu alone, "Cofnij" first.
    menu = Menu(s, reader)
    right_click_word(s, reader, "gęślą")
    # Qt names an item with its shortcut after a tab.
    check_equal("the first item on a correct word", menu.key("Down").split("\t")[0], "Cofnij")
    menu.close()

    # The misspelt word: the suggestion first, then "Dodaj do słownika".
    right_click_word(s, reader, "błendny")
    check_equal("the first item", menu.key("Down"), "błędny")
    names = [menu.key("Down") for _ in range(5)]
    if "Dodaj do słownika" not in names:
        raise AssertionError("no \"Dodaj do słownika\" after the suggestions: %r" % names)
    menu.close()
    right_click_word(s, reader, "błendny")
    check_equal("the first item again", menu.key("Down"), "błędny")
    s.key("Return")
    corrected = typed.replace("błendny", "błędny")
    reader.wait_read("the corrected text", reader.editor_text, corrected)

    s.key("ctrl+z")
    reader.wait_read("the text after Ctrl+Z", reader.editor_text, typed)

    # From the keyboard, with the caret in the word.
    s.key("ctrl+End", "Left", "Left")
    for key in ("shift+F10", "Menu"):
        s.key(key)
        check_equal("the first item from " + key, menu.key("Down"), "błędny")
        menu.close()
    menu.stop()
    reader.wait_read("the text at the end", reader.editor_text, typed)


def word_list_kept_at_home(program, home):
    # Before the session starts, which takes its environment from here.
    os.environ["XDG_DATA_HOME"] = os.path.join(home, "dane")


def suggestion_chosen_and_undone(s, program, home):
    spelling_session(s, windows_test.Program(s, program, home))


def run(program):
    dictionary = SYSTEM_DICTIONARY if os.path.exists(
        os.path.join(SYSTEM_DICTIONARY, "pl_PL.aff")) else TEST_DICTIONARY
    os.environ["PALVERO_DICTIONARY_DIR"] = dictionary
    print("dictionary: " + dictionary)
    x_session.run_cases(program, "spelling", (suggestion_chosen_and_undone,), folders=(),
                        before=word_list_kept_at_home)


if __name__ == "__main__":
    x_session.main(__doc__, run, screen_reader.missing())
