#!/usr/bin/env python3
"""The Debian package as a user meets it: installed into this machine with
dpkg, used from where the desktop finds it, and purged again, so that the
machine is left as it was found.

- dpkg installs it with what this machine has: its dependencies are real
  package names, and none is missing;
- the menu entry lies where menus look, is offered for plain text files,
  and started as a desktop starts it, with a file, it runs the installed
  program, which shows that file's text and names it in the status line
  (read over AT-SPI);
- `man palvero` shows the Polish manual page, `palvero --version` answers
  without a display, and the copyright and the changelog lie where Debian
  keeps them;
- purged, it leaves none of its files behind.

Runs as root (CI does); skipped where it cannot install, or where a palvero
package is already installed, which it will neither replace nor remove.

    installed_package_test.py PACKAGE.deb"""

import configparser
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
import x_session  # noqa: E402
from x_session import check_equal  # noqa: E402

PACKAGE = "palvero"
ENTRY = "/usr/share/applications/palvero.desktop"
# Only what the package put there: nothing from the build or /usr/local.
SYSTEM_PATH = "/usr/bin:/bin"


def run(args, **kwargs):
    """A command's outcome; in `env`, None takes a variable away."""
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive", LC_ALL="C.UTF-8")
    for name, value in kwargs.pop("env", {}).items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=300, **kwargs)


def installed():
    result = run(["dpkg-query", "-W", "-f", "${db:Status-Abbrev}", PACKAGE])
    return result.returncode == 0 and result.stdout.startswith("ii")


def known_to_dpkg():
    """Installed, or half: anything dpkg still holds of the package."""
    result = run(["dpkg-query", "-W", "-f", "${db:Status-Abbrev}", PACKAGE])
    return result.returncode == 0 and not result.stdout.startswith("un")


def menu_entry_is_offered():
    entry = configparser.ConfigParser(interpolation=None, strict=False)
    entry.optionxform = str
    if not entry.read(ENTRY, encoding="utf-8"):
        raise AssertionError("the package put no menu entry at " + ENTRY)
    section = entry["Desktop Entry"]
    check_equal("the entry's name", section.get("Name"), "Palvero")
    check_equal("the entry's icon", section.get("Icon"), "palvero")
    icon = "/usr/share/icons/hicolor/48x48/apps/palvero.png"
    if not os.path.isfile(icon):
        raise AssertionError("the icon the entry names is not installed: " + icon)
    # The desktop's cache of which program opens what, rebuilt by the
    # trigger of desktop-file-utils when the package came in.
    cache = "/usr/share/applications/mimeinfo.cache"
    if shutil.which("update-desktop-database"):
        with open(cache, encoding="utf-8") as f:
            offered = [line for line in f if line.startswith("text/plain=")]
        if not offered or "palvero.desktop" not in offered[0]:
            raise AssertionError("plain text files are not offered to Palvero: %r" % offered)
    return section.get("Exec")


def started_from_the_menu_entry(session, exec_line, home):
    """The entry's command as a desktop runs it for one file (%f), found on
    the system's own path."""
    folder = os.path.join(home, "teksty")
    os.makedirs(folder)
    text = os.path.join(folder, "00012.txt")
    with open(text, "wb") as f:
        f.write(x_session.TITLE_PAGE_HEADER + b"Ala ma kota\r\n")
    args = [text if a == "%f" else a for a in shlex.split(exec_line)]
    program = shutil.which(args[0], path=SYSTEM_PATH)
    check_equal("the program the entry starts", program, "/usr/bin/palvero")
    process = session.start_as_operator([program] + args[1:], home, home,
                                        extra_env={"PATH": SYSTEM_PATH})
    try:
        reader = screen_reader.ScreenReader(session, process)
        session.wait_focus(session.wait_window("^Palvero$"))
        reader.wait_active_window("Palvero")
        reader.wait_read("the text of the file given", reader.editor_text, "Ala ma kota\n")
        reader.wait_read("the status line naming it", reader.status_line,
                         re.compile(r"\(%s\)$" % re.escape(text)))
    finally:
        session.end_process(process)


def manual_page_and_answers():
    page = run(["man", "-P", "cat", PACKAGE], env={"MANWIDTH": "80"})
    if page.returncode != 0:
        raise AssertionError("man palvero: %s" % page.stderr)
    if "palvero - edytor tekstów stronicowanych" not in page.stdout:
        raise AssertionError("man palvero shows no name line:\n" + page.stdout[:400])
    version = run(["/usr/bin/palvero", "--version"],
                  env={"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None})
    check_equal("palvero --version without a display", version.returncode, 0)
    if "1.0" not in version.stdout:
        raise AssertionError("palvero --version: %r" % version.stdout)
    with open("/usr/share/doc/palvero/copyright", encoding="utf-8") as f:
        if not f.readline().startswith("Format: https://www.debian.org/doc/packaging-manuals/"):
            raise AssertionError("the copyright file is not in the machine-readable format")
    with gzip.open("/usr/share/doc/palvero/changelog.gz", "rt", encoding="utf-8") as f:
        if not f.readline().startswith("palvero (1.0) "):
            raise AssertionError("the changelog does not begin with this version")


def test(deb):
    result = run(["dpkg", "-i", deb])
    if result.returncode != 0:
        # Leave no half-installed package behind.
        run(["dpkg", "--purge", PACKAGE])
        raise AssertionError("dpkg -i failed:\n" + result.stdout + result.stderr)
    files = []
    try:
        check_equal("installed", installed(), True)
        listed = run(["dpkg", "-L", PACKAGE]).stdout.splitlines()
        files = [path for path in listed if os.path.isfile(path) or os.path.islink(path)]
        exec_line = menu_entry_is_offered()
        print("ok: the menu entry, offered for plain text")
        manual_page_and_answers()
        print("ok: man palvero, palvero --version, copyright and changelog")

        def started_from_the_menu(session, program, home):
            started_from_the_menu_entry(session, exec_line, home)

        x_session.run_cases("/usr/bin/palvero", "installed package", (started_from_the_menu,),
                            folders=())
    finally:
        purged = run(["dpkg", "--purge", PACKAGE])
        if purged.returncode != 0:
            raise AssertionError("dpkg --purge failed:\n" + purged.stdout + purged.stderr)
    check_equal("known to dpkg after the purge", known_to_dpkg(), False)
    left = [path for path in files if os.path.lexists(path)]
    check_equal("files left after the purge", left, [])
    print("ok: purged, nothing left")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    absent = x_session.missing_tools() + list(screen_reader.missing())
    if absent:
        print("skipped: missing " + ", ".join(absent))
        sys.exit(x_session.SKIP)
    if os.geteuid() != 0:
        print("skipped: installing a package needs root")
        sys.exit(x_session.SKIP)
    if known_to_dpkg():
        print("skipped: a palvero package is already installed here; "
              "this test neither replaces nor removes it")
        sys.exit(x_session.SKIP)
    test(os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    main()
