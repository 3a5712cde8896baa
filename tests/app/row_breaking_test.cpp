// The core's row breaking against the rows Qt lays out in the editing area
// today: the same line, width and wrap mode must give the same row starts.
#include "view/row_breaking.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTextLayout>
#include <random>
#include <string>
#include <vector>

#include "page_text_edit.h"
#include "text_conversion.h"
#include "window_fonts.h"

namespace {

using palvero::RowWrap;
using Starts = std::vector<std::size_t>;

// The row starts Qt gives the line in the editing area's font, with the text
// options of the editing area's own document, in a view `width` cells wide
// (and half a cell more, as a view is rarely a whole number of cells wide).
Starts QtRowStarts(const std::string& line, int width, RowWrap wrap) {
    // Read once from a short-lived editing area: a widget kept in a static
    // would outlive the application object.
    static const QTextOption editingAreaOption = [] {
        PageTextEdit edit;
        return edit.document()->defaultTextOption();
    }();
    QTextOption option = editingAreaOption;
    option.setWrapMode(wrap == RowWrap::Anywhere ? QTextOption::WrapAnywhere
                                                 : QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFont font = EditingAreaFont();
    const qreal cell = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
    QTextLayout layout(FromWindows1250(line), font);
    layout.setTextOption(option);
    layout.beginLayout();
    Starts starts;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(cell * (width + 0.5));
        starts.push_back(static_cast<std::size_t>(row.textStart()));
    }
    layout.endLayout();
    return starts;
}

Starts OurRowStarts(const std::string& line, int width, RowWrap wrap) {
    Starts starts{0};
    for (std::size_t s = palvero::NextRowStart(line, 0, width, wrap); s < line.size();
         s = palvero::NextRowStart(line, s, width, wrap)) {
        starts.push_back(s);
    }
    return starts;
}

void ExpectSameRows(const std::string& line, int width, RowWrap wrap) {
    const Starts ours = OurRowStarts(line, width, wrap);
    const Starts qt = QtRowStarts(line, width, wrap);
    EXPECT_EQ(ours, qt) << "line \"" << line << "\" width " << width
                        << (wrap == RowWrap::Anywhere ? " anywhere" : " at spaces") << " ours "
                        << testing::PrintToString(ours) << " Qt " << testing::PrintToString(qt);
    EXPECT_EQ(palvero::CountRows(line, width, wrap),
              static_cast<int>(OurRowStarts(line, width, wrap).size()));
}

// Lines of letters, digits and spaces; hyphens, slashes, dashes, quotes, soft
// hyphens and tabs are breaks or widths of their own in Qt, not modelled yet.
TEST(RowBreaking, TrickyLinesBreakAsQtBreaksThem) {
    const std::vector<std::string> lines = {
        "",
        " ",
        "          ",
        "                         ",
        "abc",
        "abcdefghij",
        "abcdefghijk",
        "abcdefghij abc",
        "abcdefghij    abc",
        "abc        def",
        "  abc",
        "      a   b",
        "   ab  cd",
        "     abcdefghijklmno",
        "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
        "ab cdefghijklmnopqrstu vw",
        "a b c d e f g h i j k l m n",
        "ala ma kota a kot ma al\xEA",
        "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF",
        "--------------------",
        "abc,def.ghi;jkl:mno",
        "(abc) [def] {ghi}",
        "\x84"
        "def\x94",
        "def \x97 ghi",
        "100% 200$ 3.14 1,000,000",
        "abc? def! ghi...",
        "abc\xA0"
        "def\xA0ghi\xA0jkl",
    };
    for (int width : {1, 3, 5, 10, 20}) {
        for (RowWrap wrap : {RowWrap::AtSpacesOrAnywhere, RowWrap::Anywhere}) {
            for (const std::string& line : lines) ExpectSameRows(line, width, wrap);
        }
    }
}

TEST(RowBreaking, RandomLinesBreakAsQtBreaksThem) {
    std::mt19937 random(31);
    // Letters of both cases, Polish ones among them, digits and runs of spaces.
    const std::string alphabet = "aaaaabcdezZ09\xB9\xEA\xB3\xA3          ";
    for (int i = 0; i < 3000; ++i) {
        std::string line(std::uniform_int_distribution<int>(0, 70)(random), ' ');
        for (char& c : line) {
            c = alphabet[std::uniform_int_distribution<std::size_t>(0,
                                                                    alphabet.size() - 1)(random)];
        }
        const int width = std::uniform_int_distribution<int>(1, 25)(random);
        ExpectSameRows(line, width, i % 4 == 0 ? RowWrap::Anywhere : RowWrap::AtSpacesOrAnywhere);
    }
}

}  // namespace
