"""Reads the running program over AT-SPI as a screen reader does: the same
names, texts, caret and events that reach Orca. It needs the session's own
accessibility bus, which x_session.XSession starts, and the program started
through XSession.start_program (that turns Qt's accessibility on).

    with x_session.XSession() as s:
        program = s.start_program([path], cwd=work, extra_env={...})
        reader = screen_reader.ScreenReader(s, program)
        main = reader.wait_window("Palvero")
        s.type("Ala ma kota")
        reader.wait_for("the typed text",
                        lambda: reader.editor_text().startswith("Ala"))
        reader.caret_offset(), reader.status_line(), reader.page_caption()

        s.key("ctrl+s")
        reader.paste_into_file_dialog("/tmp/x/tekst.txt")    # and Return
        box = reader.wait_message_box()
        box.text, box.buttons; box.press("OK")    # or s.key("Return")

        log = reader.listen("object:property-change:accessible-name")
        ...; log.wait_for("the new status", lambda e: e.source_role == "label")

wait_window, wait_message_box and wait_for poll; the reader keeps no copy of
what it read (libatspi's cache is off), so every read is the program's
answer at that moment. One ScreenReader per process: libatspi joins the bus
once.

Call screen_reader.missing() before starting, and skip (x_session.SKIP)
when it names something: python3-gi and gir1.2-atspi-2.0 belong to the
Debian interpreter, /usr/bin/python3, which CTest runs these files with."""

import os
import re

import x_session

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError):
    Atspi = None


def missing():
    return [] if Atspi else ["python3-gi with gir1.2-atspi-2.0"]


def _matches(pattern, value):
    """A string is matched whole; a compiled expression is searched."""
    if pattern is None:
        return True
    if isinstance(pattern, str):
        return value == pattern
    return pattern.search(value or "") is not None


class Node:
    """One accessible object: a window, a control or a label."""

    def __init__(self, accessible):
        self.accessible = accessible

    def __eq__(self, other):
        return isinstance(other, Node) and self.path == other.path

    def __repr__(self):
        return "<%s %r>" % (self.role, self.name)

    @property
    def name(self):
        return self.accessible.get_name() or ""

    @property
    def description(self):
        return self.accessible.get_description() or ""

    @property
    def role(self):
        """The role as a screen reader names it: "push button", "label"..."""
        return self.accessible.get_role_name()

    @property
    def path(self):
        return self.accessible.path

    @property
    def states(self):
        """The state names, e.g. {"focused", "showing", "editable"}."""
        return {state.value_nick for state in self.accessible.get_state_set().get_states()}

    @property
    def text(self):
        """The text of a text control, or None where there is no text
        interface (a label: its name is what is read)."""
        if "Text" not in self.interfaces:
            return None
        return Atspi.Text.get_text(self.accessible, 0,
                                   Atspi.Text.get_character_count(self.accessible))

    @property
    def selected_text(self):
        """The text selected in a text control, or an empty string."""
        if "Text" not in self.interfaces or Atspi.Text.get_n_selections(self.accessible) == 0:
            return ""
        span = Atspi.Text.get_selection(self.accessible, 0)
        return Atspi.Text.get_text(self.accessible, span.start_offset, span.end_offset)

    @property
    def caret(self):
        return Atspi.Text.get_caret_offset(self.accessible)

    @property
    def interfaces(self):
        return self.accessible.get_interfaces()

    def dump(self, depth=0):
        """The subtree as indented lines of role, name, description and
        states, for finding one's way and for failure messages."""
        line = "%s%s %r" % ("  " * depth, self.role, self.name)
        if self.description:
            line += " (%s)" % self.description
        line += " " + ",".join(sorted(self.states))
        return "\n".join([line] + [child.dump(depth + 1) for child in self.children()])

    def children(self):
        """The children still there: a part that leaves the tree while it is
        read (a dialog or a menu closing) has none."""
        out = []
        try:
            for i in range(self.accessible.get_child_count()):
                child = self.accessible.get_child_at_index(i)
                if child is not None:
                    out.append(Node(child))
        except GLib.Error:
            pass
        return out

    def descendants(self):
        for child in self.children():
            yield child
            yield from child.descendants()

    def find_all(self, role=None, name=None, states=(), where=None):
        """The descendants with the role, a name matched as _matches does,
        all of the given states, and where(node) true."""
        found = []
        for node in self.descendants():
            try:
                if role is not None and node.role != role:
                    continue
                if not _matches(name, node.name):
                    continue
                if not set(states) <= node.states:
                    continue
                if where is not None and not where(node):
                    continue
            except GLib.Error:
                # Gone from the tree while it was read: not there any more.
                continue
            found.append(node)
        return found

    def find(self, role=None, name=None, states=(), where=None):
        found = self.find_all(role, name, states, where)
        return found[0] if found else None

    def actions(self):
        if "Action" not in self.interfaces:
            return []
        return [Atspi.Action.get_action_name(self.accessible, i)
                for i in range(Atspi.Action.get_n_actions(self.accessible))]

    def do(self, action_name):
        """Runs a named action ("Press", "SetFocus"...) as a screen reader's
        command does."""
        names = self.actions()
        if action_name not in names:
            raise AssertionError("%r has no action %r, only %r" % (self, action_name, names))
        Atspi.Action.do_action(self.accessible, names.index(action_name))

    def press(self):
        self.do("Press")

    def grab_focus(self):
        Atspi.Component.grab_focus(self.accessible)


class MessageBox:
    """A message box as it is read: its title, its text, its buttons."""

    def __init__(self, node):
        self.node = node

    @property
    def title(self):
        return self.node.name

    @property
    def text(self):
        """The box's labels with text, one a line (the icon has none)."""
        return "\n".join(label.name for label in self.node.find_all(role="label")
                         if label.name)

    @property
    def buttons(self):
        return [button.name for button in self.node.find_all(role="push button")]

    def press(self, name):
        button = self.node.find(role="push button", name=name)
        if button is None:
            raise AssertionError("the message box has no button %r, only %r"
                                 % (name, self.buttons))
        button.press()


class Event:
    def __init__(self, event):
        self.type = event.type
        self.detail1 = event.detail1
        self.detail2 = event.detail2
        self.data = event.any_data
        # Read when the event is delivered (on pump()), so a name is the one
        # the source has then; a source already gone reads as None.
        source = Node(event.source)
        try:
            self.source_name = source.name
            self.source_role = source.role
            self.source_description = source.description
        except GLib.Error:
            self.source_name = self.source_role = self.source_description = None

    def __repr__(self):
        return "<%s from %s %r: %r>" % (self.type, self.source_role, self.source_name,
                                       self.data)


class EventLog:
    """The events of the given types that reached the screen reader since
    listen() or clear()."""

    def __init__(self, reader, types):
        self.reader = reader
        self.events = []
        self._listener = Atspi.EventListener.new(self._record)
        self._types = types
        for event_type in types:
            self._listener.register(event_type)

    def _record(self, event):
        if self.reader.owns(event.source):
            self.events.append(Event(event))

    def clear(self):
        self.reader.pump()
        self.events = []

    def wait_for(self, what, predicate, timeout=20.0):
        """Waits for an event for which predicate(event) is true and returns
        it."""
        def seen():
            self.reader.pump()
            return next((e for e in self.events if predicate(e)), None)
        try:
            return x_session.wait_until(what, seen, timeout)
        except x_session.Timeout:
            raise AssertionError("no event for %s; seen: %r" % (what, self.events))

    def stop(self):
        for event_type in self._types:
            self._listener.deregister(event_type)


class ScreenReader:
    def __init__(self, session, program, timeout=30.0):
        """Joins the session's accessibility bus and waits for the program
        (a process started by session.start_program) to appear on it."""
        os.environ["DISPLAY"] = session.env["DISPLAY"]
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = session.env["DBUS_SESSION_BUS_ADDRESS"]
        self.session = session
        self.program = program
        Atspi.init()
        self.app = x_session.wait_until("the program on the accessibility bus",
                                        self._find_application, timeout)
        # Every read asks the program: a cached name would miss a change
        # whose event has not been dispatched yet.
        self.app.accessible.set_cache_mask(Atspi.Cache.NONE)

    def _find_application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == self.program.pid:
                    return Node(app)
            except GLib.Error:
                continue  # an application that left meanwhile
        return None

    def owns(self, accessible):
        try:
            return accessible.get_process_id() == self.program.pid
        except GLib.Error:
            return False

    def pump(self):
        """Delivers the events that have arrived."""
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait_for(self, what, condition, timeout=20.0):
        def check():
            self.pump()
            return condition()
        return x_session.wait_until(what, check, timeout)

    def wait_read(self, what, read, expected, timeout=20.0):
        """Waits until read() gives expected (matched as _matches does) and
        returns it; on a timeout the error names what was read last."""
        last = []

        def check():
            last[:] = [read()]
            return _matches(expected, last[0])
        try:
            self.wait_for(what, check, timeout)
        except x_session.Timeout:
            raise AssertionError("%s: expected %r, read %r" % (what, expected, last[0]))
        return last[0]

    def listen(self, *types):
        """Starts recording events, e.g. "object:text-changed",
        "object:property-change:accessible-name", "object:state-changed:focused"."""
        return EventLog(self, types)

    # Windows.

    def windows(self):
        """The program's windows that are shown, main window and dialogs."""
        # libatspi may keep the list of an application's windows from a
        # moment ago, whatever its cache mask says.
        self.app.accessible.clear_cache()
        return [w for w in self.app.children() if "showing" in w.states]

    def window(self, name):
        return next((w for w in self.windows() if _matches(name, w.name)), None)

    def wait_window(self, name, timeout=20.0):
        """Waits for a shown window whose title is name (a string matched
        whole, or a compiled expression) and returns it."""
        return self.wait_for("a window named %r" % (name,), lambda: self.window(name), timeout)

    def wait_window_gone(self, name, timeout=20.0):
        self.wait_for("no window named %r" % (name,), lambda: self.window(name) is None,
                      timeout)

    def active_window(self):
        return next((w for w in self.windows() if "active" in w.states), None)

    def wait_active_window(self, name, timeout=20.0):
        """Waits until the window named so is the active one, for Qt and for
        the X server alike: keys sent before the X focus has come back from
        a closed dialog are lost."""
        def active():
            window = self.active_window()
            if window is None or not _matches(name, window.name):
                return None
            focus = self.session.focused()
            return window if focus and _matches(name, self.session.window_name(focus)) else None
        try:
            return self.wait_for("the window %r active" % (name,), active, timeout)
        except x_session.Timeout:
            window = self.active_window()
            said = ""
            if window is not None and window.role in ("dialog", "alert"):
                said = "; it says %r" % (MessageBox(window).text,)
            raise AssertionError("the window %r is not active; the active one is %r%s, shown are %r"
                                 % (name, window, said, self.windows()))

    def main_window(self):
        return next(w for w in self.app.children() if w.role == "frame")

    def focused(self):
        """The control that has the keyboard focus, or None."""
        window = self.active_window()
        if window is None:
            return None
        return window.find(states=("focused",))

    def wait_focused(self, what, role, name):
        """Waits for the control with the role and name to have the focus."""
        def focus():
            node = self.focused()
            return node is not None and node.role == role and node.name == name
        try:
            self.wait_for(what, focus)
        except x_session.Timeout:
            raise AssertionError("%s: the focus is on %r" % (what, self.focused()))

    # The main window.

    def editing_area(self):
        return self.main_window().find(
            role="text", where=lambda n: "multi-line" in n.states and "editable" in n.states)

    def editor_text(self):
        """The editing area's whole text; lines end with "\\n"."""
        return self.editing_area().text

    def editor_lines(self):
        return self.editor_text().split("\n")

    def caret_offset(self):
        """The caret as a character offset into editor_text()."""
        return self.editing_area().caret

    def caret_line_column(self):
        """The caret as (line, column), both counted from 0."""
        before = self.editor_text()[:self.caret_offset()]
        return before.count("\n"), len(before) - (before.rfind("\n") + 1)

    def status_line(self):
        """What is read for the status line: the label in the status bar."""
        bar = self.main_window().find(role="status bar")
        label = bar.find(role="label") if bar else None
        if label is None:
            raise AssertionError("the main window has no status line")
        return label.name

    def page_caption(self):
        """What is read for the caption above the editing area that names
        the page the caret is on."""
        window = self.main_window()
        bar = window.find(role="status bar")
        in_bar = {n.path for n in bar.descendants()} if bar else set()
        for label in window.find_all(role="label", name=re.compile("^Strona")):
            if label.path not in in_bar:
                return label.name
        raise AssertionError("the main window shows no page caption")

    # Dialogs.

    def wait_message_box(self, title="Palvero", timeout=20.0):
        """Waits for an active message box with the title and returns it."""
        def box():
            window = self.active_window()
            if window is None or not _matches(title, window.name):
                return None
            if window.role not in ("dialog", "alert") or not window.find(role="push button"):
                return None
            return MessageBox(window)
        return self.wait_for("a message box %r" % (title,), box, timeout)

    def file_name_field(self, dialog):
        """The file dialog's name field: its only one-line editable text."""
        return dialog.find(role="text", where=lambda n: "multi-line" not in n.states
                           and "editable" in n.states)

    def paste_into_file_dialog(self, path, accept=True, timeout=20.0):
        """Puts path into the name field of the file dialog that is open, by
        the clipboard and Ctrl+V as an operator pastes it (typing long
        paths loses keys to the dialog's completion list), checks that the
        field reads it whole, and with accept presses Return."""
        def dialog_field():
            window = self.active_window()
            if window is None or window.role != "dialog":
                return None
            return self.file_name_field(window)
        try:
            field = self.wait_for("a file dialog", dialog_field, timeout)
        except x_session.Timeout:
            raise AssertionError("no file dialog with a name field; the windows:\n"
                                 + "\n".join(w.dump() for w in self.windows()))
        if "focused" not in field.states:
            field.grab_focus()
            self.wait_for("the focus in the name field", lambda: "focused" in field.states)
        clipboard = self.session.set_clipboard(path)
        try:
            self.session.key("ctrl+a", "ctrl+v")
            self.wait_for("the pasted path %r" % path, lambda: field.text == path)
        finally:
            self.session.end_process(clipboard)
        if accept:
            self.session.key("Return")
        return field
