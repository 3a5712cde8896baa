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
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import windows_test  # noqa: E402
import x_session  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM_DICTIONARY = "/usr/share/hunspell"
TEST_DICTIONARY = os.path.join(HERE, "..", "data", "spelling")


def check_equal(what, actual, expected):
    if actual != expected:
        raise AssertionError("%s: expected %r, read %r" % (what, expected, actual))


def menu_items(reader):
    """The items of the context menu that is shown, in order ("" for a
    separator)."""
    def shown_menu():
        for window in reader.app.children():
            for menu in window.find_all(role="menu", states=("showing",)):
                items = [c for c in menu.children() if "showing" in c.states]
                if items:
                    return items
        return None
    items = reader.wait_for("a context menu", shown_menu)
    return [item.name for item in items]


def right_click_word(s, reader, word):
    """A right click in the middle of the first `word` of the text, where
    the screen shows it."""
    text = reader.editor_text()
    offset = text.index(word) + len(word) // 2
    editor = reader.editing_area().accessible.get_text_iface()
    extents = editor.get_character_extents(offset, screen_reader.Atspi.CoordType.SCREEN)
    s.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
           str(extents.y + extents.height // 2), "click", "3"])


def spelling_session(s, program):
    reader = program.reader
    program.new_text("7")
    s.key("ctrl+End")
    s.type("\rZażółć gęślą jaźń\rAla ma kota błendny ")
    typed = "   Tekst nr 00007\nZażółć gęślą jaźń\nAla ma kota błendny "
    reader.wait_read("the typed text", reader.editor_text, typed)

    # A correct word: the editor's own menu alone.
    right_click_word(s, reader, "gęślą")
    items = menu_items(reader)
    if "Dodaj do słownika" in items:
        raise AssertionError("a correct word offers to be added: %r" % items)
    s.key("Escape")

    # The misspelt word: the suggestion first, then "Dodaj do słownika".
    right_click_word(s, reader, "błendny")
    items = menu_items(reader)
    check_equal("the first item", items[0], "błędny")
    if "Dodaj do słownika" not in items[:6]:
        raise AssertionError("no \"Dodaj do słownika\" after the suggestions: %r" % items)
    s.key("Down", "Return")
    corrected = typed.replace("błendny", "błędny")
    reader.wait_read("the corrected text", reader.editor_text, corrected)

    s.key("ctrl+z")
    reader.wait_read("the text after Ctrl+Z", reader.editor_text, typed)

    # From the keyboard, with the caret in the word.
    s.key("End", "Left", "Left")
    for keys in (["shift+F10"], ["Menu"]):
        s.key(*keys)
        check_equal("the first item from %s" % keys[0], menu_items(reader)[0], "błędny")
        s.key("Escape")
        reader.wait_for("the menu closed", lambda: reader.focused() is not None and
                        reader.focused().role == "text")


def run(program):
    home = tempfile.mkdtemp(prefix="palvero-spelling-")
    dictionary = SYSTEM_DICTIONARY if os.path.exists(
        os.path.join(SYSTEM_DICTIONARY, "pl_PL.aff")) else TEST_DICTIONARY
    os.environ["PALVERO_DICTIONARY_DIR"] = dictionary
    os.environ["XDG_DATA_HOME"] = os.path.join(home, "dane")
    try:
        with x_session.XSession() as s:
            try:
                started = windows_test.Program(s, program, home)
                spelling_session(s, started)
            except BaseException:
                sys.stderr.write("program output:\n" + s.program_log())
                raise
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("spelling: all read as expected (dictionary %s)" % dictionary)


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
