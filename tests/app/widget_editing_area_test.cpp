/*
 * Checks the editing area that works over a QPlainTextEdit and keeps a mirror of its text as
 * Windows-1250 lines. Edits come from both sides, through the area's own calls and through cursors
 * on the widget's document, and after either the mirror must match what the document holds. The
 * last test covers the conversion between Qt strings and that code page.
 */
#include "widget_editing_area.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include "app_fixture.h"
#include "editing_area_cases.h"
#include "text_conversion.h"

namespace {

class WidgetEditingAreaConformance : public ::testing::TestWithParam<EditingAreaCase> {};

TEST_P(WidgetEditingAreaConformance, Case) {
    QPlainTextEdit widget;
    WidgetEditingArea area(&widget);
    CheckEditingAreaCase(area, GetParam());
    EXPECT_EQ(area.ReadDocumentLines(), area.Mirror().AllLines());
}

// googletest makes the case's name part of the test's name, so the names in the table must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, WidgetEditingAreaConformance,
                         ::testing::ValuesIn(EditingAreaCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WidgetEditingArea, AllByteValuesRoundTrip) {
    QPlainTextEdit widget;
    WidgetEditingArea area(&widget);
    std::string bytes;
    // CR and LF are left out because they would break the line; the other 254 values, zero
    // included, must come back unchanged.
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n') bytes.push_back(static_cast<char>(b));
    }
    area.SetAllLines({bytes, "\xA0\xA0", ""});
    // Read back from the document itself, not from the mirror.
    const std::vector<std::string> shown = area.ReadDocumentLines().ToStrings();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], bytes);
    EXPECT_EQ(shown[1], "\xA0\xA0");
}

TEST(WidgetEditingArea, OperatorEditsReachTheMirror) {
    QPlainTextEdit widget;
    WidgetEditingArea area(&widget);
    area.SetAllLines({"abc", "def", ""});
    QTextCursor cursor(widget.document());
    cursor.setPosition(2);
    cursor.insertText(QStringLiteral("X\nY"));
    EXPECT_EQ(area.Mirror().AllLines(), (std::vector<std::string>{"abX", "Yc", "def", ""}));
    // The document is now "abX", "Yc", "def", "", so positions 1 to 9 run from behind "a" to
    // before "f", across two line breaks.
    cursor.setPosition(1);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_EQ(area.Mirror().AllLines(), (std::vector<std::string>{"af", ""}));
    widget.undo();
    EXPECT_EQ(area.Mirror().AllLines(), (std::vector<std::string>{"abX", "Yc", "def", ""}));
    EXPECT_EQ(area.ReadDocumentLines(), area.Mirror().AllLines());
}

TEST(WidgetEditingArea, CaretCountsEachLineBreakAsTwo) {
    QPlainTextEdit widget;
    WidgetEditingArea area(&widget);
    area.SetAllLines({"abc", "de", ""});
    QTextCursor cursor(widget.document());
    cursor.setPosition(5);  // between d and e
    widget.setTextCursor(cursor);
    // One line break lies before the caret, so the document's 5 becomes 6.
    EXPECT_EQ(area.SelStart(), 6);
    cursor.setPosition(7);
    cursor.setPosition(1, QTextCursor::KeepAnchor);  // selected upwards
    widget.setTextCursor(cursor);
    EXPECT_EQ(area.SelStart(), 1);
}

TEST(TextConversion, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(ToWindows1250(QStringLiteral("zażółć €")), "za\xBF\xF3\xB3\xE6 \x80");
    EXPECT_EQ(ToWindows1250(QStringLiteral("日本")), "??");
    // One character outside the code page gives one question mark, though it takes two UTF-16
    // units in the QString.
    EXPECT_EQ(ToWindows1250(QString::fromUcs4(U"\U0001F600")), "?");
    EXPECT_EQ(RestrictToWindows1250(QStringLiteral("a\r\nb\rc\u2029d")),
              QStringLiteral("a\nb\nc\nd"));
}

}  // namespace
