// Editing in our own view beside the window's QPlainTextEdit: the same keys
// over the same text and selection leave the same text, caret and selection
// in both, undo and redo take the same steps, and the typing hook sees each
// character key as the window's widget gives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <memory>
#include <string>
#include <vector>

#include "error.h"
#include "page_text_edit.h"
#include "page_view.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"
#include "text_place_printing.h"
#include "undo_steps.h"
#include "window_fonts.h"

// Named inside the anonymous namespace: files built together keep their own
// helpers apart.
namespace {
namespace page_view_editing {

using Lines = std::vector<std::string>;
using palvero::TextPlace;

// One key: a key code with modifiers (QTest gives its text), or a text the
// keyboard's layout gives, as a key event carries it.
struct Press {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};

Press K(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {key, modifiers, {}};
}

Press T(const char* utf8) {
    return {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(utf8)};
}

void Send(QWidget* widget, const Press& press) {
    if (press.text.isEmpty()) {
        QTest::keyClick(widget, press.key, press.modifiers);
        return;
    }
    QKeyEvent down(QEvent::KeyPress, 0, press.modifiers, press.text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, 0, press.modifiers, press.text);
    QApplication::sendEvent(widget, &up);
}

constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;

struct EditCase {
    const char* name;
    Lines start;
    TextPlace anchor;
    TextPlace caret;
    std::vector<Press> keys;
    Lines wanted;
    TextPlace wantedAnchor;
    TextPlace wantedCaret;
    // Put on the clipboard first; empty leaves it empty.
    const char* clipboard = "";
    // What the clipboard holds afterwards; null when not asked.
    const char* wantedClipboard = nullptr;
};

// Lines as the editing area holds them (Windows-1250 bytes).
std::string W(const char* utf8) {
    return ToWindows1250(QString::fromUtf8(utf8));
}

const std::vector<EditCase>& EditCases() {
    static const std::vector<EditCase> cases = {
        {"typed in a line",
         {"xy"},
         {0, 1},
         {0, 1},
         {K(Qt::Key_A), K(Qt::Key_B)},
         {"xaby"},
         {0, 3},
         {0, 3}},
        {"typed over a selection",
         {"hello world"},
         {0, 5},
         {0, 0},
         {T("J")},
         {"J world"},
         {0, 1},
         {0, 1}},
        {"typed over lines",
         {"abc", "def", "ghi"},
         {0, 1},
         {2, 2},
         {K(Qt::Key_X)},
         {"axi"},
         {0, 2},
         {0, 2}},
        {"Polish letters and the euro go in as they are",
         {""},
         {0, 0},
         {0, 0},
         {T("ą"), T("Ż"), T("€"), T("ß")},
         {W("ąŻ€ß")},
         {0, 4},
         {0, 4}},
        {"what the code page lacks goes in as a question mark",
         {"a"},
         {0, 1},
         {0, 1},
         {T("ж"), T("€"), T("😀")},
         {W("a?€?")},
         {0, 4},
         {0, 4}},
        {"Enter breaks the line",
         {"abcd"},
         {0, 2},
         {0, 2},
         {K(Qt::Key_Return)},
         {"ab", "cd"},
         {1, 0},
         {1, 0}},
        {"Enter over a selection",
         {"abc", "def"},
         {0, 1},
         {1, 2},
         {K(Qt::Key_Enter)},
         {"a", "f"},
         {1, 0},
         {1, 0}},
        {"Shift+Enter is Enter",
         {"ab"},
         {0, 1},
         {0, 1},
         {K(Qt::Key_Return, kShift)},
         {"a", "b"},
         {1, 0},
         {1, 0}},
        {"Ctrl+Enter and Alt+Enter put nothing in",
         {"ab"},
         {0, 1},
         {0, 1},
         {K(Qt::Key_Return, kCtrl), K(Qt::Key_Return, Qt::AltModifier)},
         {"ab"},
         {0, 1},
         {0, 1}},
        {"Backspace", {"abc"}, {0, 2}, {0, 2}, {K(Qt::Key_Backspace)}, {"ac"}, {0, 1}, {0, 1}},
        {"Backspace joins lines",
         {"ab", "cd"},
         {1, 0},
         {1, 0},
         {K(Qt::Key_Backspace)},
         {"abcd"},
         {0, 2},
         {0, 2}},
        {"Backspace at the start",
         {"ab"},
         {0, 0},
         {0, 0},
         {K(Qt::Key_Backspace)},
         {"ab"},
         {0, 0},
         {0, 0}},
        {"Backspace over a selection",
         {"abc", "def"},
         {1, 1},
         {0, 1},
         {K(Qt::Key_Backspace)},
         {"aef"},
         {0, 1},
         {0, 1}},
        {"Delete", {"abc"}, {0, 1}, {0, 1}, {K(Qt::Key_Delete)}, {"ac"}, {0, 1}, {0, 1}},
        {"Delete joins lines",
         {"ab", "cd"},
         {0, 2},
         {0, 2},
         {K(Qt::Key_Delete)},
         {"abcd"},
         {0, 2},
         {0, 2}},
        {"Delete at the end",
         {"ab", ""},
         {1, 0},
         {1, 0},
         {K(Qt::Key_Delete)},
         {"ab", ""},
         {1, 0},
         {1, 0}},
        {"Ctrl+Backspace deletes a word",
         {"ala ma kota"},
         {0, 11},
         {0, 11},
         {K(Qt::Key_Backspace, kCtrl), K(Qt::Key_Backspace, kCtrl)},
         {"ala "},
         {0, 4},
         {0, 4}},
        {"Ctrl+Delete deletes a word",
         {"ala ma kota"},
         {0, 0},
         {0, 0},
         {K(Qt::Key_Delete, kCtrl)},
         {"ma kota"},
         {0, 0},
         {0, 0}},
        {"Ctrl+Backspace at a line's start joins",
         {"ab", "cd"},
         {1, 0},
         {1, 0},
         {K(Qt::Key_Backspace, kCtrl)},
         {"abcd"},
         {0, 2},
         {0, 2}},
        {"undo takes back one key",
         {"x"},
         {0, 1},
         {0, 1},
         {K(Qt::Key_A), K(Qt::Key_B), K(Qt::Key_Z, kCtrl)},
         {"xa"},
         {0, 2},
         {0, 2}},
        {"undo gives the replaced selection back",
         {"hello world"},
         {0, 0},
         {0, 5},
         {K(Qt::Key_J), K(Qt::Key_Z, kCtrl)},
         {"hello world"},
         {0, 0},
         {0, 5}},
        {"undo of Enter",
         {"abcd"},
         {0, 2},
         {0, 2},
         {K(Qt::Key_Return), K(Qt::Key_Z, kCtrl)},
         {"abcd"},
         {0, 2},
         {0, 2}},
        {"undo of a deleted word",
         {"ala ma"},
         {0, 6},
         {0, 6},
         {K(Qt::Key_Backspace, kCtrl), K(Qt::Key_Z, kCtrl)},
         {"ala ma"},
         {0, 6},
         {0, 6}},
        {"redo by Ctrl+Y and Ctrl+Shift+Z",
         {""},
         {0, 0},
         {0, 0},
         {K(Qt::Key_A), K(Qt::Key_B), K(Qt::Key_Z, kCtrl), K(Qt::Key_Z, kCtrl), K(Qt::Key_Y, kCtrl),
          K(Qt::Key_Z, kCtrl | kShift)},
         {"ab"},
         {0, 2},
         {0, 2}},
        {"a new key drops what could be redone",
         {""},
         {0, 0},
         {0, 0},
         {K(Qt::Key_A), K(Qt::Key_Z, kCtrl), K(Qt::Key_B), K(Qt::Key_Y, kCtrl)},
         {"b"},
         {0, 1},
         {0, 1}},
        {"undo with nothing to undo",
         {"ab"},
         {0, 1},
         {0, 1},
         {K(Qt::Key_Z, kCtrl)},
         {"ab"},
         {0, 1},
         {0, 1}},
        {"Ctrl+X cuts, Ctrl+V pastes",
         {"ala ma kota"},
         {0, 4},
         {0, 7},
         {K(Qt::Key_X, kCtrl), K(Qt::Key_End), K(Qt::Key_V, kCtrl)},
         {"ala kotama "},
         {0, 11},
         {0, 11},
         "",
         "ma "},
        {"Shift+Delete cuts, Shift+Insert pastes",
         {"abc", "def"},
         {0, 2},
         {1, 1},
         {K(Qt::Key_Delete, kShift), K(Qt::Key_Home), K(Qt::Key_Insert, kShift)},
         {"c", "dabef"},
         {1, 1},
         {1, 1},
         "",
         "c\nd"},
        {"Ctrl+C and Ctrl+Insert copy",
         {"abc"},
         {0, 0},
         {0, 2},
         {K(Qt::Key_C, kCtrl), K(Qt::Key_Right), K(Qt::Key_Left, kShift), K(Qt::Key_Insert, kCtrl)},
         {"abc"},
         {0, 2},
         {0, 1},
         "",
         "b"},
        {"cut without a selection keeps the clipboard",
         {"abc"},
         {0, 1},
         {0, 1},
         {K(Qt::Key_X, kCtrl)},
         {"abc"},
         {0, 1},
         {0, 1},
         "old",
         "old"},
        {"a paste's line breaks, each one break",
         {"ab"},
         {0, 1},
         {0, 1},
         {K(Qt::Key_V, kCtrl)},
         {"a1", "2", "3", "4", "", "5b"},
         {5, 1},
         {5, 1},
         "1\r\n2\r3\n4\u2028\u20295"},
        {"a paste is cut down to the code page",
         {""},
         {0, 0},
         {0, 0},
         {K(Qt::Key_V, kCtrl)},
         {W("ł?x")},
         {0, 3},
         {0, 3},
         "łжx"},
        {"a paste over a selection is one step",
         {"abc"},
         {0, 0},
         {0, 2},
         {K(Qt::Key_V, kCtrl), K(Qt::Key_Z, kCtrl)},
         {"abc"},
         {0, 0},
         {0, 2},
         "x\ny"},
        {"undo and redo of a paste",
         {"abc"},
         {0, 1},
         {0, 1},
         {K(Qt::Key_V, kCtrl), K(Qt::Key_Z, kCtrl), K(Qt::Key_Y, kCtrl)},
         {"ax", "ybc"},
         {1, 1},
         {1, 1},
         "x\ny"},
    };
    return cases;
}

// Our view and the window's widget, each over the same text.
class PageViewEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.setFont(EditingAreaFont());
        view.resize(300, 200);
        edit.setFont(EditingAreaFont());
        edit.resize(300, 200);
        view.SetArea(&area);
        view.show();
        edit.show();
    }
    void Start(const Lines& lines, TextPlace anchor, TextPlace caret) {
        view.ForgetHistory([&] { area.SetAllLines(lines); });
        view.SetCaret(anchor);
        view.SetCaret(caret, true);
        QString text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) text += u'\n';
            text += FromWindows1250(lines[i]);
        }
        edit.setPlainText(text);
        UndoSteps::Of(&edit).Forget();
        QTextCursor cursor(edit.document());
        cursor.setPosition(Position(anchor));
        cursor.setPosition(Position(caret), QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }
    int Position(TextPlace place) const {
        return edit.document()->findBlockByNumber(place.line).position() + place.column;
    }
    TextPlace PlaceInEdit(int position) const {
        const QTextBlock block = edit.document()->findBlock(position);
        return {block.blockNumber(), position - block.position()};
    }
    Lines EditLines() const {
        Lines lines;
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
            lines.push_back(ToWindows1250(block.text()));
        }
        return lines;
    }

    palvero::MemoryEditingArea area;
    PageView view;
    PageTextEdit edit;
};

// One table for both: the text, caret, selection and clipboard each key
// leaves in the view are what the widget leaves.
TEST_F(PageViewEditingTest, KeysEditAsInTheWidget) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const EditCase& c : EditCases()) {
        SCOPED_TRACE(c.name);
        for (QWidget* widget : {static_cast<QWidget*>(&view), static_cast<QWidget*>(&edit)}) {
            const bool isView = widget == &view;
            SCOPED_TRACE(isView ? "view" : "widget");
            Start(c.start, c.anchor, c.caret);
            clipboard->setText(QString::fromUtf8(c.clipboard));
            for (const Press& press : c.keys) Send(widget, press);
            if (isView) {
                EXPECT_EQ(area.AllLines(), c.wanted);
                EXPECT_EQ(view.Anchor(), c.wantedAnchor);
                EXPECT_EQ(view.Caret(), c.wantedCaret);
                // The area's caret is the selection's lower end, as the page
                // logic reads it.
                const TextPlace low = std::min(c.wantedAnchor, c.wantedCaret);
                EXPECT_EQ(area.SelStart(), area.LineIndex(low.line) + low.column);
            } else {
                EXPECT_EQ(EditLines(), c.wanted);
                EXPECT_EQ(PlaceInEdit(edit.textCursor().anchor()), c.wantedAnchor);
                EXPECT_EQ(PlaceInEdit(edit.textCursor().position()), c.wantedCaret);
            }
            if (c.wantedClipboard != nullptr) {
                EXPECT_EQ(clipboard->text(), QString::fromUtf8(c.wantedClipboard));
            }
        }
    }
}

// Each character key runs the typing hook once, with the area's caret at the
// selection's lower end; what the hook edits and the key it applies are one
// undo step, and the key goes where the hook left the caret. Deleting keys
// and pastes skip the hook. Without a hook a key just applies.
TEST_F(PageViewEditingTest, KeysGoThroughTheTypingHook) {
    Start({"abc", "def"}, {1, 2}, {1, 0});
    std::vector<int> caretsSeen;
    bool layOut = false;
    view.onKeyPress = [&](const std::function<void()>& applyKey) {
        caretsSeen.push_back(area.SelStart());
        if (layOut) {
            // As a layout pass: a line put in above, the caret set after it.
            const int caret = area.SelStart();
            area.Insert(0, "--");
            area.SetSelStart(caret + 4);
        }
        applyKey();
    };
    Send(&view, K(Qt::Key_X));  // over "de"
    EXPECT_EQ(caretsSeen, std::vector<int>{5});
    EXPECT_EQ(area.AllLines(), (Lines{"abc", "xf"}));

    layOut = true;
    Send(&view, K(Qt::Key_Y));
    EXPECT_EQ(caretsSeen, (std::vector<int>{5, 6}));
    EXPECT_EQ(area.AllLines(), (Lines{"--", "abc", "xyf"}));
    EXPECT_EQ(view.Caret(), (TextPlace{2, 2}));

    layOut = false;
    Send(&view, K(Qt::Key_Backspace));
    Send(&view, K(Qt::Key_Return));
    EXPECT_EQ(caretsSeen.size(), 4u);
    Send(&view, K(Qt::Key_Delete));
    Send(&view, K(Qt::Key_Backspace, kCtrl));
    QGuiApplication::clipboard()->setText(QStringLiteral("p"));
    Send(&view, K(Qt::Key_V, kCtrl));
    EXPECT_EQ(caretsSeen.size(), 4u);
    EXPECT_EQ(area.AllLines(), (Lines{"--", "abc", "xp"}));

    // Back step by step: the paste, Ctrl+Backspace, Delete, Enter,
    // Backspace, then the key with its layout at once.
    for (int step = 0; step < 5; ++step) Send(&view, K(Qt::Key_Z, kCtrl));
    EXPECT_EQ(area.AllLines(), (Lines{"--", "abc", "xyf"}));
    Send(&view, K(Qt::Key_Z, kCtrl));
    EXPECT_EQ(area.AllLines(), (Lines{"abc", "xf"}));
    EXPECT_EQ(view.Caret(), (TextPlace{1, 1}));
    Send(&view, K(Qt::Key_Z, kCtrl));
    EXPECT_EQ(area.AllLines(), (Lines{"abc", "def"}));
    EXPECT_EQ(view.Anchor(), (TextPlace{1, 2}));
    EXPECT_EQ(view.Caret(), (TextPlace{1, 0}));
    EXPECT_FALSE(view.CanUndo());
    for (int step = 0; step < 7; ++step) Send(&view, K(Qt::Key_Y, kCtrl));
    EXPECT_EQ(area.AllLines(), (Lines{"--", "abc", "xp"}));
    EXPECT_FALSE(view.CanRedo());

    // The program's own edits, as one step; the caret goes where they left
    // the area's.
    view.RunAsOneStep([&] {
        area.Delete(0);
        area.Delete(0);
        area.SetSelStart(1);
    });
    EXPECT_EQ(area.AllLines(), (Lines{"xp"}));
    EXPECT_EQ(view.Caret(), (TextPlace{0, 1}));
    EXPECT_FALSE(view.HasSelection());

    // An edit that throws ends its step all the same: what was done of it is
    // one step, and the steps after it are steps of their own.
    EXPECT_THROW(view.RunAsOneStep([&] {
        area.Insert(0, "a");
        area.Delete(5);
    }),
                 palvero::Error);
    Send(&view, K(Qt::Key_B));  // behind the line put in
    EXPECT_EQ(area.AllLines(), (Lines{"a", "bxp"}));
    Send(&view, K(Qt::Key_Z, kCtrl));
    EXPECT_EQ(area.AllLines(), (Lines{"a", "xp"}));
    Send(&view, K(Qt::Key_Z, kCtrl));
    EXPECT_EQ(area.AllLines(), (Lines{"xp"}));
    Send(&view, K(Qt::Key_Z, kCtrl));
    EXPECT_EQ(area.AllLines(), (Lines{"--", "abc", "xp"}));
}

// Every key and mouse button released is told, after the key or the click
// has moved the caret, as the widget tells it for the status line.
TEST_F(PageViewEditingTest, ReleasesAreTold) {
    Start({"abc", "def"}, {0, 0}, {0, 0});
    QSignalSpy keys(&view, &PageView::keyReleased);
    QSignalSpy buttons(&view, &PageView::mouseReleased);
    TextPlace caretAtRelease{-1, -1};
    QObject::connect(&view, &PageView::keyReleased, &view, [&] { caretAtRelease = view.Caret(); });
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Shift);
    EXPECT_EQ(keys.count(), 2);
    EXPECT_EQ(caretAtRelease, (TextPlace{0, 1}));
    const QPoint cell = view.CellRect(1, 2).topLeft() + QPoint(1, 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseClick(view.viewport(), Qt::MiddleButton, {}, cell);
    EXPECT_EQ(buttons.count(), 2);
}

// Tab moves the focus on and never goes into the text, in the view as in
// the widget, which the window lets Tab move on with.
TEST_F(PageViewEditingTest, TabMovesTheFocusOn) {
    QWidget window;
    auto* shown = new PageView(&window);
    auto* next = new QLineEdit(&window);
    palvero::MemoryEditingArea text;
    text.SetAllLines(Lines{"ab"});
    shown->SetArea(&text);
    window.show();
    shown->setFocus();
    QTest::keyClick(shown, Qt::Key_Tab);
    EXPECT_EQ(text.AllLines(), Lines{"ab"});
    EXPECT_EQ(window.focusWidget(), next);
    shown->SetArea(nullptr);
}

// Where the platform has a primary selection (X11), selecting offers it and
// a middle click pastes it at the click, as one step; the clipboard is not
// touched.
TEST_F(PageViewEditingTest, PrimarySelectionAndMiddleClick) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        // The run on an X server must not skip.
        if (qEnvironmentVariableIsSet("PALVERO_X11_EDITING")) FAIL() << "no X11 here";
        GTEST_SKIP()
            << "this platform (" << qPrintable(QGuiApplication::platformName())
            << ") has no primary selection; PageViewEditing.OnX11 runs this on an X server";
    }
    Start({"ala ma kota", "x"}, {0, 0}, {0, 0});
    clipboard->setText(QStringLiteral("clip"));
    QTest::keyClick(&view, Qt::Key_Right, kShift | kCtrl);
    EXPECT_EQ(clipboard->text(QClipboard::Selection), QStringLiteral("ala "));
    const QRect cell = view.CellRect(1, 1);
    QTest::mouseClick(view.viewport(), Qt::MiddleButton, {}, cell.topLeft() + QPoint(1, 2));
    EXPECT_EQ(area.AllLines(), (Lines{"ala ma kota", "xala "}));
    EXPECT_EQ(clipboard->text(), QStringLiteral("clip"));
    QTest::keyClick(&view, Qt::Key_Z, kCtrl);
    EXPECT_EQ(area.AllLines(), (Lines{"ala ma kota", "x"}));
}

// Ctrl+K where the desktop binds it (X11) deletes to the end of the line,
// as in the widget.
TEST_F(PageViewEditingTest, DeleteToTheEndOfTheLine) {
    const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine);
    if (keys.isEmpty()) {
        // The run on an X server must not skip.
        if (qEnvironmentVariableIsSet("PALVERO_X11_EDITING")) FAIL() << "no X11 here";
        GTEST_SKIP() << "this platform (" << qPrintable(QGuiApplication::platformName())
                     << ") binds no key to deleting to the line's end; PageViewEditing.OnX11 runs "
                        "this on an X server";
    }
    const QKeyCombination key = keys.front()[0];
    for (QWidget* widget : {static_cast<QWidget*>(&view), static_cast<QWidget*>(&edit)}) {
        Start({"abc def", "xyz"}, {0, 2}, {0, 2});
        QTest::keyClick(widget, key.key(), key.keyboardModifiers());
        QTest::keyClick(widget, Qt::Key_Down);
        QTest::keyClick(widget, key.key(), key.keyboardModifiers());
        const Lines wanted{"ab", "xy"};
        EXPECT_EQ(widget == &view ? area.AllLines() : EditLines(), wanted);
    }
}

// Committed text goes in as typed keys, each through the hook and each a
// step of its own, cut down to the code page, in the view as in the widget.
// What an input method asks of the caret's line is answered as the widget
// answers it.
TEST_F(PageViewEditingTest, InputMethodsTypeAndAreAnswered) {
    int hooked = 0;
    view.onKeyPress = [&](const std::function<void()>& applyKey) {
        ++hooked;
        applyKey();
    };
    for (QWidget* widget : {static_cast<QWidget*>(&view), static_cast<QWidget*>(&edit)}) {
        const bool isView = widget == &view;
        SCOPED_TRACE(isView ? "view" : "widget");
        Start({"ab", "cd"}, {0, 1}, {0, 1});
        QInputMethodEvent composing(QStringLiteral("z"), {});
        QApplication::sendEvent(widget, &composing);
        QInputMethodEvent committed(QString(), {});
        committed.setCommitString(QString::fromUtf8("żж\nó"));
        QApplication::sendEvent(widget, &committed);
        EXPECT_EQ(isView ? area.AllLines() : EditLines(), (Lines{W("aż?"), W("ób"), "cd"}));
        QTest::keyClick(widget, Qt::Key_Z, kCtrl);
        EXPECT_EQ(isView ? area.AllLines() : EditLines(), (Lines{W("aż?"), "b", "cd"}));
    }
    EXPECT_EQ(hooked, 4);
    // A commit is released once, as a key.
    QSignalSpy released(&view, &PageView::keyReleased);
    QInputMethodEvent committed(QString(), {});
    committed.setCommitString(QStringLiteral("ab"));
    QApplication::sendEvent(&view, &committed);
    EXPECT_EQ(released.count(), 1);

    struct Query {
        const char* name;
        TextPlace anchor;
        TextPlace caret;
    };
    const Query queries[] = {
        {"caret", {1, 1}, {1, 1}},
        {"selection in the line", {0, 1}, {0, 3}},
        {"selection from a line above", {0, 2}, {1, 1}},
        {"selection to a line below", {1, 2}, {0, 1}},
    };
    for (const Query& query : queries) {
        SCOPED_TRACE(query.name);
        Start({W("zażółć"), W("gęś jaźń"), ""}, query.anchor, query.caret);
        for (const Qt::InputMethodQuery asked :
             {Qt::ImSurroundingText, Qt::ImCursorPosition, Qt::ImAnchorPosition,
              Qt::ImCurrentSelection, Qt::ImTextBeforeCursor, Qt::ImTextAfterCursor}) {
            EXPECT_EQ(view.inputMethodQuery(asked).toString().toStdString(),
                      edit.inputMethodQuery(asked).toString().toStdString())
                << asked;
        }
        EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorRectangle).toRectF().topLeft(),
                  edit.inputMethodQuery(Qt::ImCursorRectangle).toRectF().topLeft());
    }

    // Of a long line, 1024 characters either side of the caret, positions
    // counted in them.
    std::string longLine(10000, 'a');
    longLine[4000] = 'b';
    Start({"x", longLine}, {1, 4001}, {1, 5000});
    const QString around = view.inputMethodQuery(Qt::ImSurroundingText).toString();
    EXPECT_EQ(around.size(), 2048);
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 1024);
    EXPECT_EQ(view.inputMethodQuery(Qt::ImAnchorPosition).toInt(), 25);
    EXPECT_EQ(around[24], u'b');
    EXPECT_EQ(view.inputMethodQuery(Qt::ImTextBeforeCursor).toString(), around.left(1024));
    EXPECT_EQ(view.inputMethodQuery(Qt::ImTextAfterCursor).toString(), around.mid(1024));
}

// Text dragged in from elsewhere goes in where it is dropped, cut down to
// Windows-1250, as one step, in the view as in the widget; what is not text
// is left to others. A press inside the selection that drags nothing is a
// click there.
TEST_F(PageViewEditingTest, DroppedTextAndAPressInsideTheSelection) {
    const auto drop = [](QWidget* target, QPoint at, const QMimeData& data) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    };
    QMimeData text;
    text.setText(QStringLiteral("żółw\n€ 日"));
    // Files are the window's drop filter's; data with no text is no one's.
    QMimeData bytes;
    bytes.setData(QStringLiteral("application/octet-stream"), QByteArray("abc"));
    const Lines start{"abc def", "ghi"};
    // The middle of cell 5 of the first row, in both.
    const QPoint at(4 + static_cast<int>(view.CellWidth() * 5.5), 4 + view.RowHeight() / 2);

    Start(start, {0, 0}, {0, 0});
    EXPECT_TRUE(drop(view.viewport(), at, text));
    EXPECT_TRUE(drop(edit.viewport(), at, text));
    const Lines wanted{"abc d\xBF\xF3\xB3w", "\x80 ?ef", "ghi"};
    EXPECT_EQ(area.AllLines(), wanted);
    EXPECT_EQ(EditLines(), wanted);
    EXPECT_EQ(view.Caret(), PlaceInEdit(edit.textCursor().position()));
    EXPECT_FALSE(view.HasSelection());
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area.AllLines(), start);
    EXPECT_FALSE(drop(view.viewport(), at, bytes));
    EXPECT_EQ(area.AllLines(), start);

    // Pressed and released inside the selection: the caret goes there.
    Start(start, {0, 1}, {1, 2});
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(view.HasSelection());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(view.Caret(), (TextPlace{0, 5}));
}

struct MenuItem {
    QString name;
    QString text;
    bool enabled = false;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

void PrintTo(const MenuItem& item, std::ostream* out) {
    *out << qPrintable(item.name) << " [" << qPrintable(item.text) << "] "
         << (item.enabled ? "on" : "off");
}

std::vector<MenuItem> Items(QMenu* menu) {
    std::vector<MenuItem> items;
    for (const QAction* action : menu->actions()) {
        items.push_back({action->objectName(),
                         action->isSeparator() ? QStringLiteral("--") : action->text(),
                         action->isEnabled()});
    }
    delete menu;
    return items;
}

// The context menu holds the widget's items with the widget's texts, each
// on and off as there; its undo takes our step, the spelling hook's items
// come first, and a click asks at the place clicked.
TEST_F(PageViewEditingTest, ContextMenuAsTheWidgets) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    struct State {
        const char* name;
        Lines text;
        TextPlace anchor;
        TextPlace caret;
        std::vector<Press> keys;
        const char* clipboard;
    };
    const State states[] = {
        {"nothing to do", {""}, {0, 0}, {0, 0}, {}, ""},
        {"a selection, a clipboard", {"abc"}, {0, 0}, {0, 2}, {}, "x"},
        {"after typing", {"abc"}, {0, 1}, {0, 1}, {K(Qt::Key_X)}, ""},
        {"after undo", {"abc"}, {0, 1}, {0, 1}, {K(Qt::Key_X), K(Qt::Key_Z, kCtrl)}, ""},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        clipboard->setText(QString::fromUtf8(state.clipboard));
        Start(state.text, state.anchor, state.caret);
        for (const Press& press : state.keys) Send(&view, press);
        const std::vector<MenuItem> inView = Items(view.CreateStandardContextMenu());
        Start(state.text, state.anchor, state.caret);
        for (const Press& press : state.keys) Send(&edit, press);
        EXPECT_EQ(inView, Items(edit.createStandardContextMenu()));
    }

    Start({"ala ma kota"}, {0, 4}, {0, 7});
    Send(&view, K(Qt::Key_X));
    std::unique_ptr<QMenu> menu(view.CreateStandardContextMenu());
    menu->findChild<QAction*>(QStringLiteral("edit-undo"))->trigger();
    EXPECT_EQ(area.AllLines(), Lines{"ala ma kota"});
    EXPECT_EQ(view.Caret(), (TextPlace{0, 7}));
    menu.reset(view.CreateStandardContextMenu());
    menu->findChild<QAction*>(QStringLiteral("edit-delete"))->trigger();
    EXPECT_EQ(area.AllLines(), Lines{"ala kota"});
    menu.reset();

    TextPlace asked{-1, -1};
    view.onContextMenu = [&](QMenu& shown, TextPlace place) {
        asked = place;
        shown.insertAction(shown.actions().value(0), new QAction(QStringLiteral("kot"), &shown));
    };
    const QRect cell = view.CellRect(0, 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(),
                            view.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view.viewport(), &click);
    EXPECT_EQ(asked, (TextPlace{0, 5}));
    QMenu* shown = view.findChild<QMenu*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->actions().value(0)->text().toStdString(), "kot");
    EXPECT_EQ(shown->actions().value(1)->objectName().toStdString(), "edit-undo");
    shown->close();
}

}  // namespace page_view_editing
}  // namespace
