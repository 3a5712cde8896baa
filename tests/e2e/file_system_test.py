#!/usr/bin/env python3
"""Saving where the file system is not plain, as the operator meets it: a
real X session, the real save dialog, the question and the messages read
over AT-SPI, the files compared byte for byte. A text opened through a link
inside a linked folder is saved into the file the kernel reaches, not into
the file the path's text suggests, and the links stay links. A file another
program changed since it was opened asks first: Nie writes nothing and
keeps the text unsaved, Tak saves; the next save of an unchanged file asks
nothing. A file named on the command line through a linked folder and ".."
opens the file the kernel reaches, as `cat` reads it.

    file_system_test.py PROGRAM"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import x_session  # noqa: E402
from unsaved_work_test import BLOCK0, Program, check_equal  # noqa: E402

SAVED = "Plik został zapisany we wskazanej lokalizacji."
CHANGED = "Plik został zmieniony przez inny program. Zapisać mimo to?"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def save_as(p, path):
    """Ctrl+S and the path pasted into the save dialog."""
    p.reader.wait_active_window("Palvero")
    p.s.key("ctrl+s")
    p.reader.paste_into_file_dialog(path)


def wait_box_reading(p, text):
    """The message box that reads `text`, once it is there: the box answered
    just before may still be closing."""
    def read():
        try:
            return p.reader.wait_message_box(timeout=1).text
        except (x_session.Timeout, screen_reader.GLib.Error):
            return None
    p.reader.wait_read("a message box", read, text)
    return p.reader.wait_message_box()


def expect_saved(p):
    wait_box_reading(p, SAVED)
    p.s.key("Return")
    p.reader.wait_active_window("Palvero")


def type_at_end(p, text, expected):
    p.reader.wait_active_window("Palvero")
    p.s.key("ctrl+End")
    p.s.type(text)
    p.reader.wait_read("the typed text", p.reader.editor_text, expected)


def linked_folder_save_lands_in_the_real_file(s, program, home):
    # praca/teksty -> ../srv/teksty; srv/teksty/biezacy.txt -> ../archiwum/00012.txt.
    # The kernel reaches srv/archiwum/00012.txt; the path's text suggests
    # praca/archiwum/00012.txt, which must stay as it is.
    real = os.path.join(home, "srv", "archiwum", "00012.txt")
    decoy = os.path.join(home, "praca", "archiwum", "00012.txt")
    write(real, BLOCK0 + b"Ala\r\n")
    write(decoy, b"inny plik\r\n")
    os.makedirs(os.path.join(home, "srv", "teksty"))
    os.symlink("../archiwum/00012.txt", os.path.join(home, "srv", "teksty", "biezacy.txt"))
    os.symlink("../srv/teksty", os.path.join(home, "praca", "teksty"))

    p = Program(s, program, home, ["teksty/biezacy.txt"])
    p.reader.wait_read("the opened text", p.reader.editor_text, "Ala\n")
    type_at_end(p, "kot", "Ala\nkot")
    save_as(p, os.path.join(home, "praca", "teksty", "biezacy.txt"))
    expect_saved(p)
    check_equal("the real file", read(real), BLOCK0 + b"Ala\r\nkot\r\n")
    check_equal("the file the path's text suggests", read(decoy), b"inny plik\r\n")
    check_equal("the file's link", os.readlink(os.path.join(home, "srv", "teksty",
                                                            "biezacy.txt")),
                "../archiwum/00012.txt")
    check_equal("the folder's link", os.readlink(os.path.join(home, "praca", "teksty")),
                "../srv/teksty")
    p.end_without_question()


def dot_dot_after_a_linked_folder_opens_the_kernels_file(s, program, home):
    # "palvero teksty/../00014.txt" with praca/teksty -> ../srv/teksty: the
    # kernel, and so `cat`, reaches srv/00014.txt, not praca/00014.txt.
    link = os.path.join(home, "praca", "teksty")
    if not os.path.islink(link):
        os.makedirs(os.path.join(home, "srv", "teksty"), exist_ok=True)
        os.symlink("../srv/teksty", link)
    real = os.path.join(home, "srv", "00014.txt")
    decoy = os.path.join(home, "praca", "00014.txt")
    write(real, BLOCK0 + b"Olaf\r\n")
    write(decoy, BLOCK0 + b"inny plik\r\n")
    check_equal("what cat reads", read(os.path.join(link, "..", "00014.txt")),
                BLOCK0 + b"Olaf\r\n")

    p = Program(s, program, home, ["teksty/../00014.txt"])
    p.reader.wait_read("the opened text", p.reader.editor_text, "Olaf\n")
    type_at_end(p, "kot", "Olaf\nkot")
    save_as(p, real)
    expect_saved(p)
    check_equal("the kernel's file", read(real), BLOCK0 + b"Olaf\r\nkot\r\n")
    check_equal("the file the path's text suggests", read(decoy), BLOCK0 + b"inny plik\r\n")
    p.end_without_question()


def changed_on_disk_asks_first(s, program, home):
    path = os.path.join(home, "praca", "00013.txt")
    write(path, BLOCK0 + b"Ala\r\n")
    p = Program(s, program, home, ["00013.txt"])
    p.reader.wait_read("the opened text", p.reader.editor_text, "Ala\n")
    type_at_end(p, "kot", "Ala\nkot")
    # Another program saves the file meanwhile.
    other = BLOCK0 + b"Olaf\r\n"
    write(path, other)

    # Nie, the default: nothing written, the text still unsaved.
    save_as(p, path)
    box = wait_box_reading(p, CHANGED)
    check_equal("its buttons", sorted(box.buttons), ["Nie", "Tak"])
    s.key("Return")
    p.reader.wait_active_window("Palvero")
    check_equal("the file after Nie", read(path), other)
    s.menu("p", "w")
    p.question()
    s.key("Escape")

    # Tak: saved over the other program's work, as the operator chose.
    save_as(p, path)
    wait_box_reading(p, CHANGED)
    s.key("alt+t")
    expect_saved(p)
    check_equal("the file after Tak", read(path), BLOCK0 + b"Ala\r\nkot\r\n")

    # Unchanged since our own save: no question.
    type_at_end(p, " i pies", "Ala\nkot i pies")
    save_as(p, path)
    expect_saved(p)
    check_equal("the file saved again", read(path), BLOCK0 + b"Ala\r\nkot i pies\r\n")
    p.end_without_question()


def run(program):
    x_session.run_cases(program, "file system",
                        (linked_folder_save_lands_in_the_real_file,
                         dot_dot_after_a_linked_folder_opens_the_kernels_file,
                         changed_on_disk_asks_first))


if __name__ == "__main__":
    x_session.main(__doc__, run, screen_reader.missing())
