#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <vector>

#include "page_lines.h"
#include "pages/page_geometry.h"
#include "text_fixture.h"

namespace {

using page_lines::Caret;
using page_lines::Cat;
using page_lines::Lines;
using page_lines::Numbered;
using page_lines::S;

using PageEditor = TextFixture;

// A new text started through its window, then typed up to a new page: the
// first character of line 8 stays there, the next key closes page 0 and runs
// the repair, and the key lands behind the first character on page 1.
TEST_F(PageEditor, StartingAPage) {
    NewTextWindow()->showAndRaise();
    Type(NewTextNumber(), QStringLiteral("1"));
    QTest::mouseClick(NewTextOk(), Qt::LeftButton);
    Type(TextEdit(), QStringLiteral("l1\rl2\rl3\rl4\rl5\rl6\rl7\r"));
    const Lines page0 = Cat({{"   Tekst nr 00001"}, Numbered(7, "l", 1)});
    ExpectTextAndCaret(Cat({page0, {""}}), {8, 0});

    Type(TextEdit(), QStringLiteral("a"));
    ExpectTextAndCaret(Cat({page0, {"a"}}), {8, 1});
    EXPECT_EQ(Document().LastCaretPage(), 0);

    Type(TextEdit(), QStringLiteral("b"));
    ExpectTextAndCaret(Cat({page0, {S, "ab"}}), {9, 2});
    EXPECT_EQ(Document().LastCaretPage(), 1);
    EXPECT_EQ(Part<QLabel>("pageCaption")->text(), QStringLiteral("Strona 1"));
    EXPECT_TRUE(dialogs.shown.empty());
}

struct TypingCase {
    const char* name;
    Lines lines;
    Caret caret;
    int lastCaretPage;
    QString typed;
    Lines expected;
    Caret expectedCaret;
    int expectedLastCaretPage;
    // Held for every key; keypad Enter stands for "\r" with KeypadModifier.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<TypingCase> kTypingCases = {
    {"TwentySecondCharacterWrapsAtTheNextKey",
     {"t", "aaaa bbbb cccc dddd e", ""},
     {1, 21},
     0,
     QStringLiteral("ex"),
     {"t", "aaaa bbbb cccc dddd", "eex", ""},
     {2, 3},
     0},
    // No error and no refused key: the word is broken after 20 characters.
    {"LongWordIsBrokenHard",
     {"t", std::string(21, 'w')},
     {1, 21},
     0,
     QStringLiteral("wz"),
     {"t", std::string(20, 'w'), "wwz", ""},
     {2, 3},
     0},
    {"EnterAfterAWrap",
     {"t", "aaaa bbbb cccc dddd ee", ""},
     {1, 22},
     0,
     QStringLiteral("\r"),
     {"t", "aaaa bbbb cccc dddd", "ee", "", ""},
     {3, 0},
     0},
    {"BackspaceAfterAWrap",
     {"t", "aaaa bbbb cccc dddd ee", ""},
     {1, 10},
     0,
     QStringLiteral("\b"),
     {"t", "aaaa bbbb cccc dddd", "e", ""},
     {2, 1},
     0},
    // The separator goes in front of the empty line, which takes the key,
    // above the line that held the caret; no repair runs.
    {"EmptyLineOnSeparatorPositionTakesTheKey",
     Cat({Numbered(8), {"", "l9", ""}}),
     {9, 2},
     1,
     QStringLiteral("x"),
     Cat({Numbered(8), {S, "x", "l9", ""}}),
     {9, 1},
     1},
    {"EarlierPageRunsNoPass",
     Cat({Numbered(3), {"aaaa bbbb cccc dddd e"}, Numbered(4, "l", 4), {S, "p0", ""}}),
     {3, 21},
     1,
     QStringLiteral("ee"),
     Cat({Numbered(3), {"aaaa bbbb cccc dddd eee"}, Numbered(4, "l", 4), {S, "p0", ""}}),
     {3, 23},
     0},
    {"OpenTextWithEmptyArea", {""}, {0, 0}, 0, QStringLiteral("x"), {"x"}, {0, 1}, 0},
    // With Shift, and from the keypad, Enter is Enter; Shift changes no
    // other key's way either.
    {"ShiftEnterAfterAWrap",
     {"t", "aaaa bbbb cccc dddd ee", ""},
     {1, 22},
     0,
     QStringLiteral("\r"),
     {"t", "aaaa bbbb cccc dddd", "ee", "", ""},
     {3, 0},
     0,
     Qt::ShiftModifier},
    {"KeypadEnterAfterAWrap",
     {"t", "aaaa bbbb cccc dddd ee", ""},
     {1, 22},
     0,
     QStringLiteral("\r"),
     {"t", "aaaa bbbb cccc dddd", "ee", "", ""},
     {3, 0},
     0,
     Qt::KeypadModifier},
    {"ShiftKeypadEnter",
     {"t", "ab"},
     {1, 1},
     0,
     QStringLiteral("\r\r"),
     {"t", "a", "", "b"},
     {3, 0},
     0,
     Qt::ShiftModifier | Qt::KeypadModifier},
    {"ShiftBackspaceAfterAWrap",
     {"t", "aaaa bbbb cccc dddd ee", ""},
     {1, 10},
     0,
     QStringLiteral("\b"),
     {"t", "aaaa bbbb cccc dddd", "e", ""},
     {2, 1},
     0,
     Qt::ShiftModifier},
    {"ShiftLettersWrap",
     {"t", "aaaa bbbb cccc dddd e", ""},
     {1, 21},
     0,
     QStringLiteral("EX"),
     {"t", "aaaa bbbb cccc dddd", "eEX", ""},
     {2, 3},
     0,
     Qt::ShiftModifier},
};

class Typing : public PageEditor, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, TextCaretAndRememberedPage) {
    const TypingCase& c = GetParam();
    OpenText(c.lines, c.caret);
    Document().SetLastCaretPage(c.lastCaretPage);
    for (QChar ch : c.typed) {
        int key = ch.toUpper().unicode();
        if (ch == u'\r') key = (c.modifiers & Qt::KeypadModifier) ? Qt::Key_Enter : Qt::Key_Return;
        if (ch == u'\b') key = Qt::Key_Backspace;
        QKeyEvent press(QEvent::KeyPress, key, c.modifiers, QString(ch));
        QApplication::sendEvent(TextEdit(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, c.modifiers, QString(ch));
        QApplication::sendEvent(TextEdit(), &release);
    }
    ExpectTextAndCaret(c.expected, c.expectedCaret);
    EXPECT_EQ(Document().LastCaretPage(), c.expectedLastCaretPage);
    EXPECT_TRUE(dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Typing, ::testing::ValuesIn(kTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Typing on page 0 leaves a long line there; the first key on the last page
// then wraps it, repairs the whole text and applies the key behind the last
// line, not where the caret was.
TEST_F(PageEditor, FirstKeyOnTheLastPageAfterTypingOnAnEarlierOne) {
    OpenText(Cat({Numbered(3),
                  {"aaaa bbbb cccc dddd e"},
                  Numbered(4, "l", 4),
                  {S},
                  Numbered(3, "p"),
                  {""}}),
             {3, 21});
    Document().SetLastCaretPage(1);
    Type(TextEdit(), QStringLiteral("e"));
    EXPECT_EQ(Document().LastCaretPage(), 0);

    PutCaret({10, 1});
    Type(TextEdit(), QStringLiteral("X"));
    ExpectTextAndCaret(Cat({Numbered(3),
                            {"aaaa bbbb cccc dddd", "ee"},
                            Numbered(3, "l", 4),
                            {S, "l7", "p0", "p1", "p2X", ""}}),
                       {12, 3});
    EXPECT_EQ(Document().LastCaretPage(), 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

// Each key is answered with the warning, still applies, and the timer empties
// the area again.
TEST_F(PageEditor, NoTextOpenWarnsAndTheTimerEmptiesTheArea) {
    Type(TextEdit(), QStringLiteral("a"));
    EXPECT_EQ(Area().Store().AllLines(), Lines{"a"});
    QTest::qWait(50);
    ExpectTextAndCaret({""}, {0, 0});

    Type(TextEdit(), QStringLiteral("b\r"));
    QTest::qWait(50);
    ExpectTextAndCaret({""}, {0, 0});
    EXPECT_EQ(dialogs.Texts(QStringLiteral("message")),
              QStringList({kNoTextWarning, kNoTextWarning, kNoTextWarning}));
    EXPECT_TRUE(Document().CurrentFileName().isEmpty());
}

TEST_F(PageEditor, TimerLeavesAnOpenTextAlone) {
    OpenText({"   Tekst nr 00001", ""}, {1, 0});
    QTest::qWait(50);
    ExpectTextAndCaret({"   Tekst nr 00001", ""}, {1, 0});
}

// One key and the layout changes it caused are one undo step, and undo and
// redo keep the mirror in step with the widget.
TEST_F(PageEditor, UndoTakesBackAKeyTogetherWithItsWrap) {
    OpenText({"t", ""}, {1, 0});
    Type(TextEdit(), QStringLiteral("aaaa bbbb cccc dddd ee"));
    const Lines before = {"t", "aaaa bbbb cccc dddd ee"};
    ExpectTextAndCaret(before, {1, 22});

    Type(TextEdit(), QStringLiteral("x"));
    const Lines after = {"t", "aaaa bbbb cccc dddd", "eex", ""};
    ExpectTextAndCaret(after, {2, 3});

    // Both redo keys: Ctrl+Shift+Z and Ctrl+Y.
    for (const QKeyCombination redo :
         {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z, Qt::ControlModifier | Qt::Key_Y}) {
        Undo();
        ExpectTextAndCaret(before, {1, 22});
        QTest::keyClick(TextEdit(), redo.key(), redo.keyboardModifiers());
        EXPECT_EQ(Area().Store().AllLines(), after);
        ExpectViewInStep();
    }
}

TEST_F(PageEditor, UndoTakesBackAKeyTogetherWithTheRepairItRan) {
    const Lines page0 = Cat({{"   Tekst nr 00001"}, Numbered(7, "l", 1)});
    OpenText(Cat({page0, {"a"}}), {8, 1});
    Type(TextEdit(), QStringLiteral("b"));
    ExpectTextAndCaret(Cat({page0, {S, "ab"}}), {9, 2});
    Undo();
    ExpectTextAndCaret(Cat({page0, {"a"}}), {8, 1});
}

TEST_F(PageEditor, RepairAndClearButtonsAreOneUndoStepEach) {
    const Lines shifted = Cat({{"t", "l1", "aaaa bbbb cccc dddd", "eeee"},
                               Numbered(4, "l", 3),
                               {S, "l7", S},
                               Numbered(3, "p"),
                               {""}});
    OpenText(shifted, {2, 3});
    ToolButton("repairLayoutButton")->click();
    const Lines repaired = Cat({{"t", "l1", "aaaa bbbb cccc dddd", "eeee"},
                                Numbered(4, "l", 3),
                                {S, "l7"},
                                Numbered(3, "p"),
                                {""}});
    ExpectTextAndCaret(repaired, {12, 2});
    EXPECT_FALSE(Document().RepairInProgress());

    ToolButton("clearTextButton")->click();
    ExpectTextAndCaret({"t", ""}, {1, 0});

    Undo();
    ExpectTextAndCaret(repaired, {12, 2});
    Undo();
    ExpectTextAndCaret(shifted, {2, 3});
}

// On a long text a key that wraps one line on the last page changes only a
// few lines of the view, and a repair of a laid-out text none.
TEST_F(PageEditor, LayoutChangesReachTheWidgetAsSmallEdits) {
    Lines lines = {"   Tekst nr 00001"};
    while (lines.size() < 3000) {
        lines.push_back(
            palvero::IsSeparatorPosition(static_cast<int>(lines.size())) ? S : "line of text");
    }
    lines.push_back("aaaa bbbb cccc dddd ee");
    lines.emplace_back();
    OpenText(lines, {3000, 22});
    Document().SetLastCaretPage(palvero::PageOfLine(3000));

    int changed = 0;
    QObject::connect(TextEdit(), &PageView::linesChanged,
                     [&changed](int, int removed, int inserted) { changed += removed + inserted; });
    Type(TextEdit(), QStringLiteral("x"));
    EXPECT_EQ(Area().Store().Strings(3001), "eex");
    ExpectViewInStep();
    EXPECT_LT(changed, 10);

    changed = 0;
    ToolButton("repairLayoutButton")->click();
    EXPECT_EQ(changed, 0);
}

}  // namespace
