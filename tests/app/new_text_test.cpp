#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using Lines = std::vector<std::string>;

struct NewTextCase {
    const char* name;
    QString entry;
    std::string number;
};

void PrintTo(const NewTextCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<NewTextCase> kNewTextCases = {
    {"Nothing", QString(), "00000"},
    {"OneDigit", QStringLiteral("7"), "00007"},
    {"TwoDigits", QStringLiteral("12"), "00012"},
    {"FiveDigits", QStringLiteral("12345"), "12345"},
    {"SixDigitsUsedWhole", QStringLiteral("123456"), "123456"},
    {"Letters", QStringLiteral("ab"), "000ab"},
    {"LeadingSpaceKept", QStringLiteral(" 1"), "000 1"},
};

class NewText : public AppFixture, public ::testing::WithParamInterface<NewTextCase> {};

// "OK" in an empty area: the first line, the caret at the start of the line
// below it, the file name, the window hidden and the entry kept.
TEST_P(NewText, FromTheEntryAsTyped) {
    const NewTextCase& c = GetParam();
    NewTextWindow()->showAndRaise();
    Type(NewTextNumber(), c.entry);
    QTest::mouseClick(NewTextOk(), Qt::LeftButton);

    const std::string firstLine = "   Tekst nr " + c.number;
    EXPECT_EQ(Document().CurrentFileName(), QString::fromStdString(c.number + ".txt"));
    EXPECT_EQ(Area().Store().AllLines(), (Lines{firstLine, ""}));
    ExpectViewInStep();
    EXPECT_EQ(Area().SelStart(), static_cast<int>(firstLine.size()) + 2);
    EXPECT_FALSE(NewTextWindow()->isVisible());
    EXPECT_EQ(NewTextNumber()->text(), c.entry);
    EXPECT_TRUE(dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Entries, NewText, ::testing::ValuesIn(kNewTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A number pasted with a line break behind it (from a spreadsheet's cell)
// is taken as the field shows it: what stands before the break.
TEST_F(AppFixture, PastedNumberKeepsItsFirstLine) {
    NewTextWindow()->showAndRaise();
    QApplication::clipboard()->setText(QStringLiteral("12\r\n34"));
    QTest::keyClick(NewTextNumber(), Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(NewTextOk(), Qt::LeftButton);
    EXPECT_EQ(NewTextNumber()->text(), QStringLiteral("12"));
    EXPECT_EQ(Document().CurrentFileName(), QStringLiteral("00012.txt"));
    EXPECT_EQ(Area().Store().AllLines(), (Lines{"   Tekst nr 00012", ""}));
}

// A new text while another is open: its first line follows the last line on
// screen, nothing else changes, and the status line names the new file from
// the next click in the editing area on.
TEST_F(AppFixture, NewTextAddsBehindATextAlreadyThere) {
    const struct {
        Lines lines;
        Lines expected;
    } rows[] = {
        {{"   Tekst nr 00001", "abc", ""}, {"   Tekst nr 00001", "abc", "   Tekst nr 00002", ""}},
        {{"   Tekst nr 00001", "abc"}, {"   Tekst nr 00001", "abc", "   Tekst nr 00002"}},
    };
    for (const auto& row : rows) {
        Document().SetCurrentFileName(QStringLiteral("00001.txt"));
        Area().SetAllLines(row.lines);
        NewTextNumber()->setText(QStringLiteral("2"));
        NewTextWindow()->showAndRaise();
        QTest::mouseClick(NewTextOk(), Qt::LeftButton);
        EXPECT_EQ(Area().Store().AllLines(), row.expected);
        ExpectViewInStep();
        EXPECT_EQ(Document().CurrentFileName(), QStringLiteral("00002.txt"));
    }
    QTest::mouseClick(TextEdit()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(Part<QLabel>("statusText")->text().endsWith(QStringLiteral("(00002.txt)")))
        << Part<QLabel>("statusText")->text().toStdString();
}

// Enter in the field and the close box do nothing; Space on "OK" runs it,
// with the entry still there after the window was closed and shown again.
TEST_F(AppFixture, OnlyOkStartsTheText) {
    NewTextWindow()->showAndRaise();
    Type(NewTextNumber(), QStringLiteral("42\r"));
    EXPECT_TRUE(Document().CurrentFileName().isEmpty());
    EXPECT_TRUE(NewTextWindow()->isVisible());

    NewTextWindow()->close();
    EXPECT_FALSE(NewTextWindow()->isVisible());
    EXPECT_TRUE(Document().CurrentFileName().isEmpty());
    NewTextWindow()->showAndRaise();
    EXPECT_EQ(NewTextNumber()->text(), QStringLiteral("42"));

    QTest::keyClick(NewTextOk(), Qt::Key_Space);
    EXPECT_EQ(Document().CurrentFileName(), QStringLiteral("00042.txt"));
    EXPECT_EQ(Area().Store().AllLines(), (Lines{"   Tekst nr 00042", ""}));
    EXPECT_FALSE(NewTextWindow()->isVisible());
}

// Shown from hidden the field has the focus with its entry selected,
// whatever had it before; shown while open nothing moves; after "OK" the
// operator types on in the editing area.
TEST_F(AppFixture, FocusAsTheWindowIsShownAndAfterOk) {
    MenuAction("newTextAction")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), NewTextNumber());
    Type(NewTextNumber(), QStringLiteral("7"));
    QTest::keyClick(NewTextNumber(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), NewTextOk());

    MenuAction("newTextAction")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), NewTextOk()) << "shown while open";

    NewTextWindow()->close();
    QTest::mouseClick(ToolButton("newTextButton"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), NewTextNumber());
    EXPECT_EQ(NewTextNumber()->selectedText(), QStringLiteral("7"));
    Type(QApplication::focusWidget(), QStringLiteral("12"));
    EXPECT_EQ(NewTextNumber()->text(), QStringLiteral("12"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(Document().CurrentFileName(), QStringLiteral("00012.txt"));
    ASSERT_EQ(QApplication::focusWidget(), TextEdit());
    Type(QApplication::focusWidget(), QStringLiteral("ala"));
    EXPECT_EQ(Area().Store().AllLines(), (Lines{"   Tekst nr 00012", "ala"}));
}

// The field takes an entry of any length (Qt's default stops at 32,767),
// and the text is named after all of it.
TEST_F(AppFixture, EntryOfAnyLength) {
    NewTextWindow()->showAndRaise();
    const QString entry(40000, u'1');
    // One key event carrying the whole entry, as an input method commits it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, entry);
    QApplication::sendEvent(NewTextNumber(), &press);
    QTest::mouseClick(NewTextOk(), Qt::LeftButton);
    EXPECT_EQ(Document().CurrentFileName(), entry + QStringLiteral(".txt"));
}

}  // namespace
