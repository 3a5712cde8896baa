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
    ShowSecondaryWindow(NewDocumentForm);
    Type(NewDocumentForm->Edit1, c.entry);
    QTest::mouseClick(NewDocumentForm->BitBtn1, Qt::LeftButton);

    const std::string firstLine = "   Tekst nr " + c.number;
    EXPECT_EQ(Form1->CurrentFileName, QString::fromStdString(c.number + ".txt"));
    EXPECT_EQ(Form1->Area().Mirror().AllLines(), (Lines{firstLine, ""}));
    ExpectMirrorInStep();
    EXPECT_EQ(Form1->Area().SelStart(), static_cast<int>(firstLine.size()) + 2);
    EXPECT_FALSE(NewDocumentForm->isVisible());
    EXPECT_EQ(NewDocumentForm->Edit1->text(), c.entry);
    EXPECT_TRUE(dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Entries, NewText, ::testing::ValuesIn(kNewTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A number pasted with a line break behind it (from a spreadsheet's cell)
// is taken as the field shows it: what stands before the break.
TEST_F(AppFixture, PastedNumberKeepsItsFirstLine) {
    ShowSecondaryWindow(NewDocumentForm);
    QApplication::clipboard()->setText(QStringLiteral("12\r\n34"));
    QTest::keyClick(NewDocumentForm->Edit1, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(NewDocumentForm->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(NewDocumentForm->Edit1->text(), QStringLiteral("12"));
    EXPECT_EQ(Form1->CurrentFileName, QStringLiteral("00012.txt"));
    EXPECT_EQ(Form1->Area().Mirror().AllLines(), (Lines{"   Tekst nr 00012", ""}));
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
        Form1->CurrentFileName = QStringLiteral("00001.txt");
        Form1->Area().SetAllLines(row.lines);
        NewDocumentForm->Edit1->setText(QStringLiteral("2"));
        ShowSecondaryWindow(NewDocumentForm);
        QTest::mouseClick(NewDocumentForm->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(Form1->Area().Mirror().AllLines(), row.expected);
        ExpectMirrorInStep();
        EXPECT_EQ(Form1->CurrentFileName, QStringLiteral("00002.txt"));
    }
    QTest::mouseClick(Form1->Memo1->viewport(), Qt::LeftButton);
    EXPECT_TRUE(Form1->StatusPanel->text().endsWith(QStringLiteral("(00002.txt)")))
        << Form1->StatusPanel->text().toStdString();
}

// Enter in the field and the close box do nothing; Space on "OK" runs it,
// with the entry still there after the window was closed and shown again.
TEST_F(AppFixture, OnlyOkStartsTheText) {
    ShowSecondaryWindow(NewDocumentForm);
    Type(NewDocumentForm->Edit1, QStringLiteral("42\r"));
    EXPECT_TRUE(Form1->CurrentFileName.isEmpty());
    EXPECT_TRUE(NewDocumentForm->isVisible());

    NewDocumentForm->close();
    EXPECT_FALSE(NewDocumentForm->isVisible());
    EXPECT_TRUE(Form1->CurrentFileName.isEmpty());
    ShowSecondaryWindow(NewDocumentForm);
    EXPECT_EQ(NewDocumentForm->Edit1->text(), QStringLiteral("42"));

    QTest::keyClick(NewDocumentForm->BitBtn1, Qt::Key_Space);
    EXPECT_EQ(Form1->CurrentFileName, QStringLiteral("00042.txt"));
    EXPECT_EQ(Form1->Area().Mirror().AllLines(), (Lines{"   Tekst nr 00042", ""}));
    EXPECT_FALSE(NewDocumentForm->isVisible());
}

// Shown from hidden the field has the focus with its entry selected,
// whatever had it before; shown while open nothing moves; after "OK" the
// operator types on in the editing area.
TEST_F(AppFixture, FocusAsTheWindowIsShownAndAfterOk) {
    Form1->Tekst1->trigger();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), NewDocumentForm->Edit1);
    Type(NewDocumentForm->Edit1, QStringLiteral("7"));
    QTest::keyClick(NewDocumentForm->Edit1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), NewDocumentForm->BitBtn1);

    Form1->Tekst1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), NewDocumentForm->BitBtn1) << "shown while open";

    NewDocumentForm->close();
    QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), NewDocumentForm->Edit1);
    EXPECT_EQ(NewDocumentForm->Edit1->selectedText(), QStringLiteral("7"));
    Type(QApplication::focusWidget(), QStringLiteral("12"));
    EXPECT_EQ(NewDocumentForm->Edit1->text(), QStringLiteral("12"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(Form1->CurrentFileName, QStringLiteral("00012.txt"));
    ASSERT_EQ(QApplication::focusWidget(), Form1->Memo1);
    Type(QApplication::focusWidget(), QStringLiteral("ala"));
    EXPECT_EQ(Form1->Area().Mirror().AllLines(), (Lines{"   Tekst nr 00012", "ala"}));
}

// The field takes an entry of any length (Qt's default stops at 32,767),
// and the text is named after all of it.
TEST_F(AppFixture, EntryOfAnyLength) {
    ShowSecondaryWindow(NewDocumentForm);
    const QString entry(40000, u'1');
    // One key event carrying the whole entry, as an input method commits it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, entry);
    QApplication::sendEvent(NewDocumentForm->Edit1, &press);
    QTest::mouseClick(NewDocumentForm->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(Form1->CurrentFileName, entry + QStringLiteral(".txt"));
}

}  // namespace
