#include "pages/page_navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/page_geometry.h"
#include "text/memory_editing_area.h"

namespace {

// Lines "0", "1", … so that a line's text names it.
palvero::MemoryEditingArea NumberedLines(int count, bool breakBehindLast) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(std::to_string(i));
    if (breakBehindLast) lines.emplace_back();
    palvero::MemoryEditingArea area;
    area.SetAllLines(lines);
    return area;
}

TEST(PageNavigation, StartOfEachPagesFirstLine) {
    const palvero::MemoryEditingArea area = NumberedLines(20, true);
    ASSERT_EQ(palvero::LastPageIndex(area), 2);
    for (int page = 0; page <= 2; ++page) {
        const int offset = palvero::PageStartOffset(area, page);
        EXPECT_EQ(offset, area.LineIndex(9 * page)) << page;
        EXPECT_EQ(area.Strings(area.LineFromChar(offset)), std::to_string(9 * page)) << page;
    }
}

TEST(PageNavigation, PagesOutsideTheRangeAreClamped) {
    struct Row {
        int lines;
        bool breakBehindLast;
        int page;
        int expectedLine;  // -1: the end of the text
    };
    const Row rows[] = {
        {20, false, -1, 0}, {20, false, 3, 18}, {20, false, 1000000000, 18},
        {18, true, 2, 9},   // 18 lines fill pages 0 and 1; the empty line behind is no page
        {0, false, 1, -1},  // an empty text: LastPageIndex says 1, with no line there
        {1, false, 0, 0},
    };
    for (const Row& row : rows) {
        const palvero::MemoryEditingArea area = NumberedLines(row.lines, row.breakBehindLast);
        const int expected =
            row.expectedLine < 0 ? area.TextLength() : area.LineIndex(row.expectedLine);
        EXPECT_EQ(palvero::PageStartOffset(area, row.page), expected)
            << row.lines << " lines, page " << row.page;
    }
}

}  // namespace
