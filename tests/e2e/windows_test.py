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
  after "OK" the operator types on in the editing area;
- the status line names the open text as soon as it is opened (by the
  dialog, from the command line) or started, a long path shortened in its
  middle and whole in its description; "Proszę czekać…" is spoken;
- a file in UTF-8 is asked about, and converted or opened as it is;
- "Napraw formatowanie" and "Kasuj tekst" from "Edycja", Ctrl+Y redoing;
- the dialogs' folder and "Ostatnio otwierane" remembered across starts;
- the editing area follows the window's size.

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
SHOWING = "object:state-changed:showing"


class Program:
    """One run of the program, started as an operator starts it (no
    arguments, its own folder as the current directory, settings kept out
    of the way), with a screen reader listening."""

    def __init__(self, session, program, home, args=(), config=None):
        self.s = session
        self.work = os.path.join(home, "praca")
        os.makedirs(os.path.join(self.work, "Zestawy"), exist_ok=True)
        self.process = session.start_as_operator(
            [program] + list(args), self.work, home,
            extra_env={"XDG_CONFIG_HOME": config} if config else None)
        self.reader = screen_reader.ScreenReader(session, self.process)
        # The keys go where the X server has its focus, not where Qt has.
        session.wait_focus(session.wait_window("^Palvero$"))
        self.reader.wait_active_window("Palvero")

    def end(self):
        # Ended from outside: what it holds is not the point here.
        self.s.end_process(self.process)

    def open_window(self, letters, title):
        """Opens a window from the menu bar and waits for it to be active."""
        self.s.menu(*letters)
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
                 lambda e: e.source_role == "label"
                 and (e.source_name or "").startswith("Strona 1/1, kolumna: 8"))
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
    # The menu's keys go where the X focus is: back in the main window first.
    reader.wait_active_window("Palvero")

    # The About box: Esc leaves it open, Enter presses "Zamknij".
    window = p.open_window("oo", "O programie")
    check_equal("the role of the About box", window.role, "dialog")
    s.key("Escape")
    reader.wait_active_window("O programie")
    s.key("Return")
    reader.wait_window_gone("O programie")


def status_label(reader):
    return reader.main_window().find(role="status bar").find(role="label")


def status_names_the_open_text(p, home):
    """Opened by the dialog or started anew, the text is named at once, with
    no key or click in the editing area; a long path is shortened in its
    middle and read whole from the description. The wait is spoken."""
    s, reader = p.s, p.reader
    folder = os.path.join(home, "teksty " + "bardzo " * 25 + "daleko")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "00012.txt")
    with open(path, "wb") as f:
        f.write(x_session.TITLE_PAGE_HEADER + b"Ala ma kota\r\n")
    shown = reader.listen(SHOWING)
    s.key("ctrl+o")
    reader.paste_into_file_dialog(path)
    reader.wait_read("the opened text", reader.editor_text, "Ala ma kota\n")
    line = reader.wait_read("the status line naming the opened file", reader.status_line,
                            re.compile(r"^Strona 0/0, kolumna: \d+ \(/.+….+ daleko/00012\.txt\)$"))
    if "bardzo " * 25 in line:
        raise AssertionError("the long path is not shortened: %r" % line)
    check_equal("the whole name", status_label(reader).description, path)
    shown.wait_for("Proszę czekać… spoken as a notification",
                   lambda e: e.source_role == "notification" and e.detail1 == 1
                   and e.source_name == "Proszę czekać…")

    p.new_text("34")
    reader.wait_read("the status line naming the new text", reader.status_line,
                     re.compile(r"\(00034\.txt\)$"))


def status_names_a_file_given_at_start(p, path):
    p.reader.wait_read("the status line naming the file given at start", p.reader.status_line,
                       "Strona 0/1, kolumna: 0 (%s)" % path)


def message_reading(reader, text):
    """The active message box if it reads text; the box before it may be
    closing meanwhile, its parts gone as they are read."""
    try:
        window = reader.active_window()
        if window is None or window.role not in ("dialog", "alert"):
            return None
        box = screen_reader.MessageBox(window)
        return box if box.text == text else None
    except screen_reader.GLib.Error:
        return None


def file_in_utf8_converted(p, home):
    """Tak converts a UTF-8 file and says how many characters became "?";
    Nie opens its bytes as they are."""
    s, reader = p.s, p.reader
    path = os.path.join(home, "utf8.txt")
    text = "Zażółć gęślą jaźń, Ωμέγα"
    with open(path, "wb") as f:
        f.write(x_session.TITLE_PAGE_HEADER + text.encode("utf-8") + b"\r\n")
    # Nie: each byte one Windows-1250 character, as any other file is read.
    for answer, expected in (("Tak", "Zażółć gęślą jaźń, ?????\n"),
                             ("Nie", text.encode("utf-8").decode("cp1250") + "\n")):
        s.key("ctrl+o")
        reader.paste_into_file_dialog(path)
        box = reader.wait_message_box()
        check_equal("the question", (box.text, box.buttons), (
            "Plik jest zapisany w kodowaniu UTF-8. Przekształcić go do Windows-1250?",
            ["Tak", "Nie"]))
        box.press(answer)
        if answer == "Tak":
            counted = "Zamieniono na \"?\" znaki, których nie ma w kodowaniu Windows-1250: 5."
            try:
                reader.wait_for("the count of characters replaced",
                                lambda: message_reading(reader, counted))
            except x_session.Timeout:
                raise AssertionError("no message %r; the windows: %r" % (counted, reader.windows()))
            s.key("Return")
        reader.wait_active_window("Palvero")
        reader.wait_read("the text after " + answer, reader.editor_text, expected)


def edit_menu_and_redo_keys(p, home):
    """"Napraw formatowanie" and "Kasuj tekst" from "Edycja" by their access
    keys; Ctrl+Y redoes as Ctrl+Shift+Z does."""
    s, reader = p.s, p.reader
    path = os.path.join(home, "bez-separatorow.txt")
    lines = ["wiersz %d" % i for i in range(10)]
    with open(path, "wb") as f:
        f.write(x_session.TITLE_PAGE_HEADER + "".join(l + "\r\n" for l in lines).encode())
    s.key("ctrl+o")
    reader.paste_into_file_dialog(path)
    reader.wait_read("the opened text", reader.editor_text, "\n".join(lines + [""]))
    s.menu("e", "f")
    repaired = "\n".join(lines[:8] + ["-" * 20] + lines[8:])
    first_lines = lambda: "\n".join(reader.editor_lines()[:11])
    reader.wait_read("the repaired text", first_lines, repaired)
    cleared = lines[0] + "\n"
    s.menu("e", "k")
    reader.wait_read("the cleared text", reader.editor_text, cleared)
    for redo in ("ctrl+y", "ctrl+shift+z"):
        s.key("ctrl+z")
        reader.wait_read("the text back after Ctrl+Z", first_lines, repaired)
        s.key(redo)
        reader.wait_read("cleared again by " + redo, reader.editor_text, cleared)


def remembers_across_starts(s, program, home):
    """The dialogs start in the folder last used, at the next start too;
    "Ostatnio otwierane" lists the texts, and one gone since is said and
    taken off the list."""
    folder = os.path.join(home, "teksty zapamiętane")
    os.makedirs(folder, exist_ok=True)
    paths = []
    for name in ("stary.txt", "nowy.txt"):
        paths.append(os.path.join(folder, name))
        with open(paths[-1], "wb") as f:
            f.write(x_session.TITLE_PAGE_HEADER + name.encode() + b"\r\n")
    # Settings of its own, apart from the other cases'.
    config = os.path.join(home, "config-remembered")
    p = Program(s, program, home, config=config)
    for path in paths:
        s.key("ctrl+o")
        p.reader.paste_into_file_dialog(path)
        p.reader.wait_read("the opened text", p.reader.editor_text,
                           os.path.basename(path) + "\n")
    p.end()

    p = Program(s, program, home, config=config)
    reader = p.reader
    # A bare name is taken from the folder the dialog starts in.
    s.key("ctrl+o")
    reader.paste_into_file_dialog("stary.txt")
    reader.wait_read("the text opened by its bare name", reader.editor_text, "stary.txt\n")
    def items():
        return "\n".join(n.name for n in reader.main_window().find_all(
            role="menu item", name=re.compile(r"^\d ")))
    reader.wait_read("the recent texts", items, "1 %s\n2 %s" % tuple(paths))
    os.remove(paths[1])
    s.menu("p", "s", "2")
    box = reader.wait_message_box()
    check_equal("the file gone", box.text,
                "Plik %s nie istnieje. Usunięto go z listy ostatnio otwieranych." % paths[1])
    s.key("Return")
    reader.wait_active_window("Palvero")
    check_equal("the recent texts after", items(), "1 " + paths[0])
    check_equal("the text kept", reader.editor_text(), "stary.txt\n")
    p.end()


def extents(node):
    """Where the node lies on the screen: x, y, width, height."""
    box = screen_reader.Atspi.Component.get_extents(node.accessible,
                                                   screen_reader.Atspi.CoordType.SCREEN)
    return box.x, box.y, box.width, box.height


def window_follows_its_size(p):
    """Made smaller or larger by the window manager, the window keeps the
    editing area, its scroll bar included, whole above the status line,
    and reaching the right edge when wider."""
    s, reader = p.s, p.reader
    window = s.wait_window("^Palvero$")
    for width, height in ((593, 420), (900, 760)):
        s.run(["xdotool", "windowsize", "--sync", str(window), str(width), str(height)])

        def placed():
            frame = extents(reader.main_window())
            if frame[2:] != (width, height):
                return None
            area = extents(reader.editing_area())
            bar = extents(reader.main_window().find(role="status bar"))
            return (bar[1] - (area[1] + area[3]), frame[0] + frame[2] - (area[0] + area[2]))
        # 20 pixels of white page below the text, 16 beside it, as designed.
        check_equal("the editing area in a window of %dx%d" % (width, height),
                    reader.wait_for("the window at its new size", placed), (20, 16))


def in_a_fresh_run(case, with_home=False):
    """The case with a program of its own, ended from outside afterwards."""
    @functools.wraps(case)
    def run_case(s, program, home):
        started = Program(s, program, home)
        case(started, home) if with_home else case(started)
        started.end()
    return run_case


def status_names_a_file_named_at_start(s, program, home):
    given = os.path.join(home, "00077.txt")
    with open(given, "wb") as f:
        f.write(x_session.TITLE_PAGE_HEADER)
    started = Program(s, program, home, [given])
    status_names_a_file_given_at_start(started, given)
    started.end()


def run(program):
    x_session.run_cases(program, "windows", (
        in_a_fresh_run(texts_read_and_changes_announced),
        in_a_fresh_run(open_passes_a_missing_name_on, with_home=True),
        in_a_fresh_run(save_offers_exactly_the_name, with_home=True),
        in_a_fresh_run(secondary_windows_focus_and_keys),
        in_a_fresh_run(status_names_the_open_text, with_home=True),
        in_a_fresh_run(file_in_utf8_converted, with_home=True),
        in_a_fresh_run(edit_menu_and_redo_keys, with_home=True),
        in_a_fresh_run(window_follows_its_size),
        remembers_across_starts,
        status_names_a_file_named_at_start,
    ), folders=())


if __name__ == "__main__":
    x_session.main(__doc__, run, screen_reader.missing())
