// The editing area as the operator types into it: keys with modifiers, text
// pasted or committed by an input method, opened files and undo steps, all
// through the window's own widget.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <utility>

#include "page_lines.h"
#include "text_fixture.h"
#include "view_spelling_marks.h"

namespace {

using page_lines::Caret;
using page_lines::Cat;
using page_lines::Lines;
using page_lines::Numbered;
using page_lines::S;

class TypingKeys : public TextFixture {
protected:
    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(TextEdit(), static_cast<Qt::Key>(key), modifiers);
    }
    // The text, the widget's selection (anchor, position) and the caret.
    struct State {
        Lines lines;
        int anchor;
        int position;
        friend bool operator==(const State&, const State&) = default;
        friend void PrintTo(const State& state, std::ostream* os) {
            *os << ::testing::PrintToString(state.lines) << " anchor " << state.anchor
                << " position " << state.position;
        }
    };
    static State Now() {
        ExpectViewInStep();
        // The area's caret is the selection's lower end.
        EXPECT_EQ(Area().SelStart(),
                  page_lines::OffsetOf(Area(), Area().Store().AllLines().empty()
                                                   ? Caret{0, 0}
                                                   : page_lines::CaretOf(Area())));
        return {Area().Store().AllLines(), EditorAnchorPosition(), EditorCaretPosition()};
    }
    static void Select(int anchor, int position) { EditorSelect(anchor, position); }
    static void Commit(const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(TextEdit(), &event);
    }

    // Opens a real file through "Otwórz" (the dialog answered by the double).
    void OpenFile(const std::string& bytes) {
        const QString path = dir.filePath(QStringLiteral("tekst.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        dialogs.fileNames.push_back(path);
        dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));  // if asked: discard
        MenuAction("openTextAction")->trigger();
        dialogs.unsavedWorkAnswers.clear();
        ASSERT_EQ(Document().CurrentFileName(), path);
    }

    QTemporaryDir dir;
};

// Ctrl+End lands behind the file's last character, not on a line the file
// does not have, and typing continues that line.
TEST_F(TypingKeys, OpenedFileEndsWhereTheFileEnds) {
    const std::string block =
        "<------------------>\r\n<- Strona nr: 000 ->\r\n<------------------>\r\n";
    const struct {
        const char* name;
        std::string file;
        Lines opened;
        Caret end;
        Lines typed;
    } rows[] = {
        {"no final line end",
         block + "   Tekst nr 00007\r\nab",
         {"   Tekst nr 00007", "ab"},
         {1, 2},
         {"   Tekst nr 00007", "abx"}},
        {"final line end",
         block + "   Tekst nr 00007\r\nab\r\n",
         {"   Tekst nr 00007", "ab", ""},
         {2, 0},
         {"   Tekst nr 00007", "ab", "x"}},
        {"LF, no final line end", "t\nab", {"t", "ab"}, {1, 2}, {"t", "abx"}},
        {"one line, no line end", "ab", {"ab"}, {0, 2}, {"abx"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OpenFile(row.file);
        ExpectTextAndCaret(row.opened, {0, 0});
        Key(Qt::Key_End, Qt::ControlModifier);
        ExpectTextAndCaret(row.opened, row.end);
        EXPECT_EQ(Part<QLabel>("statusText")->text(), QStringLiteral("Strona 0/0, kolumna: %1 (%2)")
                                                          .arg(row.end.column)
                                                          .arg(Document().CurrentFileName()));
        Type(TextEdit(), QStringLiteral("x"));
        ExpectTextAndCaret(row.typed, {row.end.line, row.end.column + 1});
    }
}

// Return and keypad Enter, alone or with Shift, are Enter: the key handler
// runs first (here it wraps the long line) and one line break goes in. With
// Ctrl, Alt or Meta nothing runs and nothing goes in.
TEST_F(TypingKeys, EnterWithModifiers) {
    const Lines before = {"t", "aaaa bbbb cccc dddd ee"};
    const Lines broken = {"t", "aaaa bbbb cccc dddd", "ee", "", ""};
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool isEnter;
    } rows[] = {
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Return, Qt::ShiftModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, true},
        {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_Return, Qt::AltModifier, false},
        {Qt::Key_Return, Qt::MetaModifier, false},
        {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "key " << row.key << " modifiers " << row.modifiers);
        OpenText(before, {1, 22});
        Document().SetLastCaretPage(7);  // the handler sets it
        Key(row.key, row.modifiers);
        if (row.isEnter) {
            ExpectTextAndCaret(broken, {3, 0});
            EXPECT_EQ(Document().LastCaretPage(), 0);
        } else {
            ExpectTextAndCaret(before, {1, 22});
            EXPECT_EQ(Document().LastCaretPage(), 7);
        }

        // With no text open the handler answers each Enter with the warning.
        Document().SetCurrentFileName(QString());
        dialogs.shown.clear();
        Key(row.key, row.modifiers);
        EXPECT_EQ(dialogs.Texts(QStringLiteral("message")).size(), row.isEnter ? 1 : 0);
    }
}

// Pasted text: CR LF, LF, CR and the Unicode line and paragraph separators
// are one line break each, characters the code page lacks become "?", and
// the paste replaces the selection as one undo step.
TEST_F(TypingKeys, PasteBreaksLinesAndIsOneStep) {
    OpenText({"t", "abcd"}, {1, 0});
    Select(3, 5);  // "bc"
    const State before = Now();
    QApplication::clipboard()->setText(QStringLiteral("1\r\n2\n3\r4\u20285\u20296€日"));
    Key(Qt::Key_V, Qt::ControlModifier);
    ExpectTextAndCaret({"t", "a1", "2", "3", "4", "5", "6\x80?d"}, {6, 3});
    Undo();
    EXPECT_EQ(Now(), before);
    Redo();
    ExpectTextAndCaret({"t", "a1", "2", "3", "4", "5", "6\x80?d"}, {6, 3});
}

// Each key is one undo step, with the wraps and the new page it caused:
// typed on past a wrap and onto a new page, the text is taken back key by
// key to the start, each step giving back the text and selection it had
// before that key, and redone the same way.
TEST_F(TypingKeys, UndoAndRedoTakeOneKeyAtATime) {
    const Lines page0 = Cat({{"   Tekst nr 00001"}, Numbered(6, "l", 1)});
    OpenText(Cat({page0, {"ala ma kota i psa"}}), {7, 17});
    const QString typed = QStringLiteral(" ma kota\rxy\b z");
    std::vector<State> states = {Now()};
    for (QChar c : typed) {
        Type(TextEdit(), QString(c));
        states.push_back(Now());
    }
    // The wrap, the new page and its separator happened on the way.
    ASSERT_EQ(states.back().lines, Cat({page0, {"ala ma kota i psa ma", S, "kota", "x z", ""}}));
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        SCOPED_TRACE(::testing::Message() << "undo back to before key " << k);
        Undo();
        EXPECT_EQ(Now(), states[k - 1]);
    }
    Undo();  // nothing left to undo
    EXPECT_EQ(Now(), states[0]);
    for (std::size_t k = 1; k < states.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "redo key " << k);
        Redo();
        EXPECT_EQ(Now(), states[k]);
    }
}

// A key typed over a selection gives it back selected, whichever way it
// was dragged; Backspace and Delete over a selection too.
TEST_F(TypingKeys, UndoGivesBackTheSelection) {
    const std::pair<int, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_X, Qt::NoModifier},         {Qt::Key_X, Qt::ShiftModifier},
        {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_Return, Qt::ShiftModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        for (const auto& [anchor, position] : {std::pair{3, 7}, std::pair{7, 3}}) {
            SCOPED_TRACE(::testing::Message()
                         << "key " << key << " from " << anchor << " to " << position);
            OpenText({"t", "ala ma kota"}, {1, 0});
            Select(anchor, position);
            const State before = Now();
            Key(key, modifiers);
            const State after = Now();
            EXPECT_NE(after.lines, before.lines);
            Undo();
            EXPECT_EQ(Now(), before);
            Redo();
            EXPECT_EQ(Now(), after);
        }
    }
}

// The context menu's undo and redo take the same steps as the keys, with
// the selection: the menu the spelling check opens, and the widget's own
// where no check runs.
TEST_F(TypingKeys, ContextMenuUndoesOneStepWithItsSelection) {
    // The item of Qt's standard menu, chosen by the keyboard from the menu
    // that the Menu key opens.
    const auto choose = [](const char* item) {
        return [item] {
            bool chosen = false;
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                auto* action = menu->findChild<QAction*>(QLatin1String(item));
                ASSERT_NE(action, nullptr);
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
            });
            const QPoint at = EditorCaretRect().center();
            QContextMenuEvent request(QContextMenuEvent::Keyboard, at,
                                      TextEdit()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(TextEdit(), &request);
            QApplication::processEvents();
            EXPECT_TRUE(chosen);
        };
    };
    const struct {
        const char* name;
        bool spellingMenu;
    } routes[] = {{"spelling check's menu", true}, {"widget's own menu", false}};
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        OpenText({"t", "ala ma kota"}, {1, 0});
        if (route.spellingMenu) {
            // The tests' small dictionary, loaded in the background once the
            // editor holds text.
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return ViewSpellingMarks::Of(TextEdit())->Checker() != nullptr; }));
        } else {
            ViewSpellingMarks::Detach(TextEdit());
        }
        Select(7, 3);
        const State before = Now();
        Key(Qt::Key_X);
        Key(Qt::Key_Y);
        const State typed = Now();
        choose("edit-undo")();
        choose("edit-undo")();
        EXPECT_EQ(Now(), before);
        choose("edit-redo")();
        choose("edit-redo")();
        EXPECT_EQ(Now(), typed);
    }
}

// Consecutive Delete and Backspace keys are a step each too.
TEST_F(TypingKeys, DeletionKeysAreOneStepEach) {
    OpenText({"t", "abcdef"}, {1, 3});
    Key(Qt::Key_Delete);
    Key(Qt::Key_Delete);
    Key(Qt::Key_Backspace);
    ExpectTextAndCaret({"t", "abf"}, {1, 2});
    Undo();
    ExpectTextAndCaret({"t", "abcf"}, {1, 3});
    Undo();
    ExpectTextAndCaret({"t", "abcef"}, {1, 3});
}

// The tool buttons' changes are one step each, and a key that follows one
// is a step of its own.
TEST_F(TypingKeys, ToolButtonAndKeyAreSeparateSteps) {
    OpenText({"t", "l1", ""}, {2, 0});
    ToolButton("clearTextButton")->click();  // "Kasuj tekst"
    ExpectTextAndCaret({"t", ""}, {1, 0});
    Type(TextEdit(), QStringLiteral("a"));
    ExpectTextAndCaret({"t", "a"}, {1, 1});
    Undo();
    ExpectTextAndCaret({"t", ""}, {1, 0});
    Undo();
    EXPECT_EQ(Area().Store().AllLines(), Lines({"t", "l1", ""}));
}

// Nothing from before a file was opened can be undone.
TEST_F(TypingKeys, OpeningAFileStartsANewHistory) {
    OpenText({"t", ""}, {1, 0});
    Type(TextEdit(), QStringLiteral("abc"));
    OpenFile("nowy\r\ntekst");
    Undo();
    ExpectTextAndCaret({"nowy", "tekst"}, {0, 0});
    Type(TextEdit(), QStringLiteral("x"));
    Undo();
    ExpectTextAndCaret({"nowy", "tekst"}, {0, 0});
    Undo();
    ExpectTextAndCaret({"nowy", "tekst"}, {0, 0});
}

// Text an input method commits is typed one character at a time: each runs
// the key handler (here the first wraps the line), and the status line is
// refreshed once the commit is in.
TEST_F(TypingKeys, CommittedTextGoesThroughTheKeyHandler) {
    OpenText({"t", "aaaa bbbb cccc dddd ee"}, {1, 22});
    Part<QLabel>("statusText")->clear();
    Commit(QStringLiteral("żó"));
    ExpectTextAndCaret({"t", "aaaa bbbb cccc dddd", "ee\xBF\xF3", ""}, {2, 4});
    EXPECT_EQ(Part<QLabel>("statusText")->text(),
              QStringLiteral("Strona 0/0, kolumna: 4 (00001.txt)"));
    Undo();
    ExpectTextAndCaret({"t", "aaaa bbbb cccc dddd", "ee\xBF", ""}, {2, 3});

    // With no text open: the warning once for each character.
    Document().SetCurrentFileName(QString());
    Commit(QStringLiteral("ą€x"));
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
              QStringList({kNoTextWarning, kNoTextWarning, kNoTextWarning}));
}

}  // namespace
