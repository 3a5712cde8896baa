#include "pages/page_geometry.h"

#include <gtest/gtest.h>

#include "editing_area_cases.h"
#include "text/memory_editing_area.h"

namespace {

std::string TextOfLines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "line\r\n";
    return text;
}

TEST(PageGeometry, LastPageIndex) {
    // With n counted lines the last page is (n - 1) / 9: 9 gives 0, 10 gives 1, 19 gives 2. The
    // empty text stands apart and gives 1.
    const std::pair<int, int> rows[] = {{0, 1}, {1, 0}, {9, 0}, {10, 1}, {18, 1}, {19, 2}, {27, 2}};
    for (auto [lines, last] : rows) {
        palvero::MemoryEditingArea area;
        area.SetAllLines(AllLinesOf(TextOfLines(lines)));
        EXPECT_EQ(palvero::LastPageIndex(area), last) << lines << " lines";
    }
}

TEST(PageGeometry, CaretPageAndColumn) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(AllLinesOf(TextOfLines(9)));
    // The end of line 8 is on page 0, the uncounted line behind it on page 1.
    area.SetSelStart(area.LineIndex(8) + 4);
    EXPECT_EQ(palvero::CaretPageIndex(area), 0);
    EXPECT_EQ(palvero::CaretColumn(area), 4);
    area.SetSelStart(area.LineIndex(9));
    EXPECT_EQ(palvero::CaretPageIndex(area), 1);
    EXPECT_EQ(palvero::CaretColumn(area), 0);
    // The caret's page can lie past the last page, which goes by counted lines alone.
    EXPECT_EQ(palvero::LastPageIndex(area), 0);
}

TEST(PageGeometry, CaptionsAndStatusLine) {
    EXPECT_EQ(palvero::PageCaptionText(0), "Strona tytułowa (nie będzie wyswietlana)");
    EXPECT_EQ(palvero::PageCaptionText(1), "Strona 1");
    EXPECT_EQ(palvero::PageCaptionText(12), "Strona 12");
    EXPECT_EQ(palvero::StatusLineText(1, 2, 5, "00012.txt"), "Strona 1/2, kolumna: 5 (00012.txt)");
    EXPECT_EQ(palvero::StatusLineText(0, 1, 0, ""), "Strona 0/1, kolumna: 0 ()");
}

}  // namespace
