#include "formats/page_text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_file_bytes.h"
#include "pages/page_geometry.h"
#include "pages/page_layout.h"
#include "text/memory_editing_area.h"

namespace {

// Expected bytes are spelled out here, never produced by the writer.
const std::string kEdge = "<------------------>\r\n";
std::string Block(const std::string& number) {
    return kEdge + "<- Strona nr: " + number + " ->\r\n" + kEdge;
}

// Lines "L0", "L1", ... with separators at the separator positions.
std::vector<std::string> LaidOut(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back(palvero::IsSeparatorPosition(i)
                            ? palvero::kSeparatorLine
                            : std::string("L").append(std::to_string(i)));
    }
    return lines;
}

// Appended piece by piece: GCC 12 at -O3 takes "L" + std::string for a copy
// that may overlap (-Wrestrict).
std::string FileLines(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out.append("L").append(std::to_string(i)).append("\r\n");
    return out;
}

int LinesIn(const std::string& bytes) {
    int lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') ++lines;
    }
    return lines;
}

palvero::MemoryEditingArea AreaOf(std::vector<std::string> lines, bool finalBreak) {
    if (finalBreak) lines.emplace_back();
    palvero::MemoryEditingArea area;
    area.SetAllLines(std::move(lines));
    return area;
}

TEST(PageTextFile, PageNumberField) {
    const std::pair<int, const char*> rows[] = {
        {0, "000"},   {1, "001"},    {10, "010"},   {99, "099"},   {100, "100"},
        {999, "999"}, {1000, "100"}, {1009, "100"}, {1234, "123"}, {12345, "123"},
    };
    for (auto [page, field] : rows) EXPECT_EQ(palvero::PageNumberField(page), field) << page;
}

TEST(PageTextFile, BytesOfLaidOutTexts) {
    struct Row {
        int count;
        std::string expected;
    };
    const Row rows[] = {
        {0, Block("000")},
        {1, Block("000") + FileLines(0, 0)},
        {8, Block("000") + FileLines(0, 7)},
        // The last line a separator: the file ends with the block of an empty page.
        {9, Block("000") + FileLines(0, 7) + Block("001")},
        // The example of 12 lines: 17 file lines.
        {12, Block("000") + FileLines(0, 7) + Block("001") + FileLines(9, 11)},
        {17, Block("000") + FileLines(0, 7) + Block("001") + FileLines(9, 16)},
        {18, Block("000") + FileLines(0, 7) + Block("001") + FileLines(9, 16) + Block("002")},
    };
    for (const Row& row : rows) {
        const std::vector<std::string> lines = LaidOut(row.count);
        EXPECT_EQ(PageTextFileBytes(lines), row.expected) << row.count << " lines";
        // Whether or not the text ends with a line break, only counted lines count.
        for (bool finalBreak : {false, true}) {
            EXPECT_EQ(PageTextFileBytes(AreaOf(lines, finalBreak)), row.expected)
                << row.count << " lines, final break " << finalBreak;
        }
    }
    EXPECT_EQ(PageTextFileBytes(std::vector<std::string>{}).size(), 66u);
}

TEST(PageTextFile, LineCountAndLineEnds) {
    for (int count = 0; count <= 40; ++count) {
        const std::string bytes = PageTextFileBytes(LaidOut(count));
        EXPECT_EQ(LinesIn(bytes), count + 3 + 2 * (count / 9)) << count;
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << count;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_EQ(bytes[i - 1], '\r') << count << " lines, byte " << i;
            }
        }
    }
}

TEST(PageTextFile, LinesAreWrittenAsTheyAre) {
    // Position 8 holds "abc" instead of the separator; line 3 is empty; line
    // 4 is too long and holds Windows-1250 bytes (ł is 0xB3); line 9 holds a
    // CR that no line end owns. None of it is mended.
    std::vector<std::string> lines = LaidOut(11);
    lines[3] = "";
    lines[4] = "z\xB3oty \xB9 bardzo d\xB3ugi wiersz";
    lines[8] = "abc";
    lines[9] = "a\rb";
    const std::string expected = Block("000") + FileLines(0, 2) + "\r\n" +
                                 "z\xB3oty \xB9 bardzo d\xB3ugi wiersz\r\n" + FileLines(5, 7) +
                                 Block("001") + "a\rb\r\n" + FileLines(10, 10);
    EXPECT_EQ(PageTextFileBytes(lines), expected);
    EXPECT_EQ(PageTextFileBytes(AreaOf(lines, true)), expected);
}

TEST(PageTextFile, BlockNumbersOfLongTexts) {
    const std::vector<std::string> lines = LaidOut(11106);
    const std::string bytes = PageTextFileBytes(lines);
    // The header line of each block in order: the k-th is the one written in
    // place of line 9k - 1.
    std::vector<std::string> headers;
    const std::string prefix = "<- Strona nr: ";
    for (std::size_t at = bytes.find(prefix); at != std::string::npos;
         at = bytes.find(prefix, at + 1)) {
        headers.push_back(bytes.substr(at, 20));
    }
    ASSERT_EQ(headers.size(), 1u + 11106 / 9);
    const std::pair<int, const char*> rows[] = {
        {89, "<- Strona nr: 010 ->"},
        {899, "<- Strona nr: 100 ->"},
        {8999, "<- Strona nr: 100 ->"},
        {11105, "<- Strona nr: 123 ->"},
    };
    for (auto [line, header] : rows) EXPECT_EQ(headers[(line + 1) / 9], header) << line;
    // Line 11105 is the text's last line: the file ends with that block.
    EXPECT_EQ(bytes.substr(bytes.size() - 66), Block("123"));
}

TEST(PageTextFile, SeparatorPositionsHoldText) {
    struct Row {
        const char* name;
        int line;
        std::string text;
        bool holdsText;
    };
    const Row rows[] = {
        {"laid out", -1, "", false},
        {"empty separator", 8, "", false},
        {"short hyphens", 17, "---", false},
        {"long hyphens", 8, std::string(30, '-'), false},
        {"letters", 8, "abc", true},
        {"hyphens and a space", 17, "-- -", true},
        {"separator and more", 26, palvero::kSeparatorLine + "x", true},
        {"text position", 7, "abc", false},
    };
    for (const Row& row : rows) {
        std::vector<std::string> lines = LaidOut(30);
        if (row.line >= 0) lines[row.line] = row.text;
        EXPECT_EQ(palvero::SeparatorPositionsHoldText(AreaOf(lines, true)), row.holdsText)
            << row.name;
    }
    // An unlaid-out text shorter than a page has no separator position.
    EXPECT_FALSE(palvero::SeparatorPositionsHoldText(AreaOf({"a", "b", "c"}, false)));

    // The pages a repair gives back unchanged are not read again; text put
    // at a separator position since is found, in front of them or behind.
    for (const int line : {8, 80, 260}) {
        palvero::MemoryEditingArea area = AreaOf(LaidOut(270), true);
        palvero::NoteLaidOutLines(area);
        ASSERT_GT(area.RepairedPrefix(), 260);
        EXPECT_FALSE(palvero::SeparatorPositionsHoldText(area));
        area.ReplaceLines(line, 1, {"abc"});
        EXPECT_TRUE(palvero::SeparatorPositionsHoldText(area)) << line;
    }
}

// Saving hands the file over in pieces; together they are the file, also for
// a text of several pieces, and a piece that cannot be written ends it.
TEST(PageTextFile, WrittenInPieces) {
    std::vector<std::string> withALongLine = LaidOut(20);
    withALongLine[3] = std::string(3 << 20, 'a');
    for (const auto& lines : {LaidOut(0), LaidOut(5), LaidOut(200000), withALongLine}) {
        const int count = static_cast<int>(lines.size());
        std::string joined;
        int pieces = 0;
        EXPECT_TRUE(palvero::WritePageTextFile(AreaOf(lines, true), [&](std::string_view piece) {
            joined += piece;
            ++pieces;
            return true;
        }));
        EXPECT_EQ(joined, PageTextFileBytes(lines)) << count;
        if (count == 200000) {
            EXPECT_GT(pieces, 1);
        }
    }
    int tries = 0;
    EXPECT_FALSE(palvero::WritePageTextFile(AreaOf(LaidOut(200000), true), [&](std::string_view) {
        ++tries;
        return false;
    }));
    EXPECT_EQ(tries, 1);
}

}  // namespace
