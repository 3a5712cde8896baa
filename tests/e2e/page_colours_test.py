#!/usr/bin/env python3
"""The page under the desktop's colour scheme, as an operator sees it: the
program started under the dark scheme "darker" chosen in qt6ct (the
configuration tool of desktops without Qt settings of their own), under
Qt's plain light scheme, and switched from light to dark in qt6ct while it
runs; its window taken from the X server and measured on its real pixels,
the parts found where a screen reader finds them:

- under the dark scheme the window really is dark (the editing area, the
  status bar), under the light one light;
- the guide lines and the ruler's marks stand out at least 3:1 (WCAG 2)
  from what lies behind them;
- the page area, the ruler and the strip above them stay white, the left
  guide line black and the page caption red, whichever the scheme.

    page_colours_test.py PROGRAM"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import x_session  # noqa: E402
from x_session import check_equal  # noqa: E402

DARK_SCHEME = "/usr/share/qt6ct/colors/darker.conf"
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
MARK_CONTRAST = 3.0


def luminance(colour):
    """Relative luminance of an sRGB colour (WCAG 2)."""
    def linear(channel):
        c = channel / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = colour
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(first, second):
    a, b = luminance(first), luminance(second)
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


def name(colour):
    return "#%02x%02x%02x" % colour


class Shot:
    """The window's pixels as the X server holds them (ImageMagick's
    `import`, as 8-bit PPM)."""

    def __init__(self, session, window):
        data = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"],
                              env=session.env, check=True, capture_output=True,
                              timeout=60).stdout
        # "P6", width, height, the largest value, then one whitespace byte.
        fields, position = [], 0
        while len(fields) < 4:
            while data[position:position + 1].isspace():
                position += 1
            if data[position:position + 1] == b"#":
                position = data.index(b"\n", position) + 1
                continue
            end = position
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[position:end])
            position = end
        check_equal("the picture's format", (fields[0], fields[3]), (b"P6", b"255"))
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[position + 1:]

    def at(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise AssertionError("(%d, %d) lies outside the window of %dx%d"
                                 % (x, y, self.width, self.height))
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def most_visible(self, box, background):
        """Of the pixels inside the box, the one that stands out most from
        the background."""
        x0, y0, width, height = box
        return max((self.at(x, y) for y in range(y0, y0 + height)
                    for x in range(x0, x0 + width)),
                   key=lambda pixel: contrast(pixel, background))


def box_of(node):
    """Where a part lies in the window, as (x, y, width, height). The size
    is asked on its own: read together with a place in window coordinates
    it comes back enlarged by the window's place on the screen (Qt 6.4)."""
    atspi = screen_reader.Atspi
    place = atspi.Component.get_position(node.accessible, atspi.CoordType.WINDOW)
    size = atspi.Component.get_size(node.accessible)
    return place.x, place.y, size.x, size.y


class Parts:
    """The parts measured, found as a screen reader finds them."""

    def __init__(self, reader):
        window = reader.main_window()
        status_bar = window.find(role="status bar")
        in_status_bar = {n.path for n in status_bar.descendants()}

        def part(what, **how):
            node = window.find(states=("showing",), **how)
            if node is None:
                raise AssertionError("the main window shows no %s:\n%s" % (what, window.dump()))
            return box_of(node)
        self.left = part("left guide line", name="Lewa krawędź wiersza")
        self.right = part("right guide line", name="Prawa krawędź wiersza")
        self.ruler = part("ruler", role="label", where=lambda n: n.description == "Linijka")
        self.caption = part("page caption", role="label",
                            where=lambda n: n.name.startswith("Strona"))
        # The strip above the page: the one label outside the status bar
        # that shows neither text nor a description.
        self.strip = part("strip above the page", role="label",
                          where=lambda n: not n.name and not n.description
                          and n.path not in in_status_bar)
        self.status_bar = box_of(status_bar)


def measure(shot, parts):
    """The colours that matter, read where the window draws them."""
    left_middle = parts.left[1] + parts.left[3] // 2
    right_middle = parts.right[1] + parts.right[3] // 2
    ruler_behind = shot.at(parts.ruler[0] + 1, parts.ruler[1] + 1)
    caption_x, caption_y, caption_width, _ = parts.caption
    bar_x, bar_y, bar_width, bar_height = parts.status_bar
    return {
        # Each guide line half-way down, and three pixels beside it: the
        # page area left of the left line, the editing area right of the
        # right one.
        "left line": shot.at(parts.left[0], left_middle),
        "page area": shot.at(parts.left[0] - 3, left_middle),
        "right line": shot.at(parts.right[0], right_middle),
        "editing area": shot.at(parts.right[0] + 3, right_middle),
        "ruler": ruler_behind,
        "ruler marks": shot.most_visible(parts.ruler, ruler_behind),
        # Beyond the tool buttons.
        "strip": shot.at(parts.strip[0] + 300, parts.strip[1] + 12),
        "caption behind": shot.at(caption_x + caption_width - 2, caption_y + 1),
        "caption letters": shot.most_visible(parts.caption, WHITE),
        # The status line's right end, where it shows no text.
        "status bar": shot.at(bar_x + bar_width - 4, bar_y + bar_height // 2),
    }


def choose_in_qt6ct(config, scheme_path):
    """Writes qt6ct's settings as the tool does when the operator applies a
    colour scheme (an empty path: the style's own palette): a new file put in place
    of the old one."""
    folder = os.path.join(config, "qt6ct")
    os.makedirs(folder, exist_ok=True)
    lines = ["[Appearance]", "style=Fusion"]
    if scheme_path:
        lines += ["custom_palette=true", "color_scheme_path=" + scheme_path]
    else:
        lines += ["custom_palette=false"]
    with open(os.path.join(folder, "qt6ct.conf.new"), "w") as conf:
        conf.write("\n".join(lines) + "\n")
    os.replace(os.path.join(folder, "qt6ct.conf.new"), os.path.join(folder, "qt6ct.conf"))


def wait_painted(s, window, reader, scheme, dark):
    """The colours once two pictures in a row read the same and the window
    is as dark or light as its scheme: the scheme has really taken,
    otherwise nothing measured proves anything."""
    parts = Parts(reader)
    last = []

    def painted():
        colours = measure(Shot(s, window), parts)
        steady = bool(last) and last[-1] == colours
        last.append(colours)
        return steady and all((luminance(colours[part]) < 0.1) == dark
                              for part in ("editing area", "status bar"))
    try:
        x_session.wait_until("the window painted", painted, timeout=30.0, interval=0.2)
    except x_session.Timeout:
        raise AssertionError("%s: the window is not painted %s; read last: %s"
                             % (scheme, "dark" if dark else "light", describe(last[-1])))
    print("%s: %s" % (scheme, describe(last[-1])))
    return last[-1]


def describe(colours):
    return ", ".join("%s %s" % (part, name(colour)) for part, colour in colours.items())


def check_colours(scheme, dark, colours):
    for mark, behind in (("left line", "page area"), ("right line", "editing area"),
                         ("ruler marks", "ruler")):
        ratio = contrast(colours[mark], colours[behind])
        print("%s: %s %s on %s %s: %.2f:1" % (scheme, mark, name(colours[mark]), behind,
                                              name(colours[behind]), ratio))
        if ratio < MARK_CONTRAST:
            raise AssertionError("%s: the %s (%s) stands out only %.2f:1 from the %s (%s)"
                                 % (scheme, mark, name(colours[mark]), ratio, behind,
                                    name(colours[behind])))

    designed = {"page area": WHITE, "strip": WHITE, "ruler": WHITE, "caption behind": WHITE,
                "left line": BLACK, "caption letters": RED}
    check_equal(scheme + ": the designed colours",
                {part: name(colours[part]) for part in designed},
                {part: name(colour) for part, colour in designed.items()})
    if not dark:
        # Under a light scheme nothing gives way.
        check_equal(scheme + ": the right line", name(colours["right line"]), name(BLACK))


def page_colours(scheme, extra_env, at_start, switched_to=None):
    """A run started under the scheme `at_start` (a qt6ct colour scheme's
    path, "" for the style's own palette under qt6ct, None without qt6ct)
    and, with `switched_to`, then switched to that one in qt6ct."""
    def case(s, program, home):
        own = os.path.join(home, scheme)
        work = os.path.join(own, "praca")
        os.makedirs(work)
        if at_start is not None:
            choose_in_qt6ct(own, at_start)
        process = s.start_as_operator([program], work, own, extra_env=extra_env)
        reader = screen_reader.ScreenReader(s, process)
        window = s.wait_window("^Palvero$")
        s.wait_focus(window)
        reader.wait_active_window("Palvero")

        dark = bool(at_start)
        check_colours(scheme, dark, wait_painted(s, window, reader, scheme, dark))
        if switched_to is not None:
            choose_in_qt6ct(own, switched_to)
            dark = bool(switched_to)
            check_colours(scheme, dark, wait_painted(s, window, reader, scheme, dark))
        s.end_process(process)
    case.__name__ = "page_colours_" + scheme.replace(" ", "_")
    return case


def run(program):
    # No platform theme other than the one chosen here, whatever the
    # machine's desktop asks for.
    plain = {"QT_QPA_PLATFORMTHEME": "", "XDG_CURRENT_DESKTOP": "", "DESKTOP_SESSION": ""}
    qt6ct = dict(plain, QT_QPA_PLATFORMTHEME="qt6ct")
    x_session.run_cases(program, "page colours", (
        page_colours("dark", qt6ct, DARK_SCHEME),
        # Qt's own light scheme.
        page_colours("light", plain, None),
        # A desktop switching schemes while the program runs.
        page_colours("switched to dark", qt6ct, "", switched_to=DARK_SCHEME),
    ), folders=())


if __name__ == "__main__":
    absent = screen_reader.missing()
    if shutil.which("import") is None:
        absent.append("import (ImageMagick)")
    if not os.path.exists(DARK_SCHEME):
        absent.append("qt6ct (its colour scheme %s)" % DARK_SCHEME)
    x_session.main(__doc__, run, absent)
