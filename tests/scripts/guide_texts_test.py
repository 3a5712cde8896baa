#!/usr/bin/env python3
"""The user's guide quotes the program's own texts („…”: captions, menu
items, messages) exactly as the program shows them. Every quoted text must
stand in a string literal of the program's sources (access-key marks
aside), so that a caption or message changed in the code and not in the
guide fails here instead of misleading the operator. A variable part of a
message is written <var>…</var> in the guide and %1, %2 or a joined string
in the code; each fixed part around it must be found.

    guide_texts_test.py [GUIDE SOURCE_FOLDER...]"""

import html
import os
import re
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
GUIDE = os.path.join(ROOT, "app", "guide", "guide.html")
SOURCES = [os.path.join(ROOT, "app"), os.path.join(ROOT, "core")]
# What stands for a variable part, in the guide and in the code alike.
HOLE = "\0"

# A C++ string literal with an optional prefix, a comment, or a character
# literal (so that '"' is not taken for the start of a string).
TOKEN = re.compile(r'''(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"|//[^\n]*|/\*.*?\*/|'(?:[^'\\\n]|\\.)+\'''',
                   re.S)
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0"}


def unescape(body):
    return re.sub(r"\\(x[0-9a-fA-F]+|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x"
                  else ESCAPES.get(m.group(1), m.group(1)), body)


def normal(text):
    """Whitespace as a reader meets it: any run is one space."""
    return re.sub(r"\s+", " ", text)


def literals(source):
    """The string literals of a C++ source, adjacent ones joined as the
    compiler joins them, access-key marks taken out, %1 … as holes."""
    found, current, end = [], None, 0
    for match in TOKEN.finditer(source):
        text = match.group(0)
        if text.startswith("//") or text.startswith("/*"):
            continue
        if text.startswith("'"):
            current = None
            continue
        between = source[end:match.start()]
        if current is not None and between.strip() == "":
            current += unescape(match.group(1))
            found[-1] = current
        else:
            current = unescape(match.group(1))
            found.append(current)
        end = match.end()
    shown = []
    for text in found:
        text = re.sub(r"&(.)", r"\1", text)
        text = re.sub(r"%\d", HOLE, text)
        shown.append(normal(text))
    return shown


def program_texts(folders):
    texts = []
    for folder in folders:
        for top, _, names in os.walk(folder):
            for name in names:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(top, name), encoding="utf-8") as f:
                        texts.extend(literals(f.read()))
    return texts


def quotes(guide_html):
    """The texts the guide quotes, as its reader reads them."""
    body = re.sub(r"<var>.*?</var>", HOLE, guide_html, flags=re.S)
    body = html.unescape(re.sub(r"<[^>]*>", "", body))
    opened = body.count("„")
    found = [normal(q) for q in re.findall(r"„(.*?)”", body, flags=re.S)]
    if opened != len(found) or body.count("”") != len(found):
        raise ValueError("unbalanced „…” quotes in the guide")
    return found


def missing(quoted, texts):
    """The quotes some fixed part of which no program text holds."""
    absent = []
    for quote in quoted:
        parts = [p for p in quote.split(HOLE) if p.strip()]
        if not parts or any(not any(p in t for t in texts) for p in parts):
            absent.append(quote.replace(HOLE, "…"))
    return absent


class GuideTexts(unittest.TestCase):
    guide = GUIDE
    sources = SOURCES

    @classmethod
    def setUpClass(cls):
        with open(cls.guide, encoding="utf-8") as f:
            cls.quoted = quotes(f.read())
        cls.texts = program_texts(cls.sources)

    def test_every_quoted_text_is_the_programs(self):
        # Enough quotes that a broken reading of the guide cannot pass.
        self.assertGreater(len(self.quoted), 50)
        self.assertEqual(missing(self.quoted, self.texts), [])

    def test_a_text_the_program_lacks_is_found(self):
        # The check itself: a stale caption, a changed message, a fixed
        # part of a message that moved.
        stale = ["Zapisz jako", "Plik został zapisany.", "Strona tytułowa (nie będzie wyświetlana!)",
                 "Numer strony od 0 do " + HOLE + "."]
        self.assertEqual(missing(stale, self.texts), [s.replace(HOLE, "…") for s in stale])
        # Access keys, joined literals and holes are read as the operator sees them.
        seen = ["Ostatnio otwierane", "Zapis pliku " + HOLE + " nie został dokończony. "
                "Poprzednia treść pliku jest zachowana w kopii zapasowej:",
                "Strona " + HOLE + "/" + HOLE + ", kolumna: " + HOLE + " (" + HOLE + ")"]
        self.assertEqual(missing(seen, self.texts), [])


if __name__ == "__main__":
    if len(sys.argv) > 2:
        GuideTexts.guide, GuideTexts.sources = sys.argv[1], sys.argv[2:]
        del sys.argv[1:]
    unittest.main()
