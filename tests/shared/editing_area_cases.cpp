/*
 * Holds a table of editing operations with their expected results, and the code that runs one row
 * against an EditingArea. CheckEditingAreaCase loads a row's text and caret, applies the operation
 * and compares the outcome. Text enters the area as lines split by AllLinesOf and is joined again
 * by TextOf, so the comparisons work on one CR LF string. CheckLineQueries then walks the
 * resulting text offset by offset.
 */
#include "editing_area_cases.h"

#include <gtest/gtest.h>

using Op = EditingAreaCase::Op;

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. Rows are filled by position, in the order of the struct's fields. Carets are byte
// offsets in which a break counts as two: InsertInMiddle puts "xy" at offset 3 and expects the
// caret at 3 + 2 + 2 = 7.
const std::vector<EditingAreaCase>& EditingAreaCases() {
    // One row per case reads better than the formatter's columns.
    // clang-format off
    static const std::vector<EditingAreaCase> cases = {
        // Lines.Count: an empty last line is not counted.
        {"EmptyText", "", 0, Op::None, 0, {}, 0, "", 0, 0},
        {"OneLineNoBreak", "abc", 0, Op::None, 0, {}, 0, "abc", 0, 1},
        {"OneLineAndBreak", "abc\r\n", 0, Op::None, 0, {}, 0, "abc\r\n", 0, 1},
        {"TwoLines", "ab\r\ncd", 0, Op::None, 0, {}, 0, "ab\r\ncd", 0, 2},
        {"OneLineTwoBreaks", "abc\r\n\r\n", 0, Op::None, 0, {}, 0, "abc\r\n\r\n", 0, 2},
        {"OnlyABreak", "\r\n", 0, Op::None, 0, {}, 0, "\r\n", 0, 1},
        // Insert: s and a break at the start of an existing line; caret behind them.
        {"InsertInMiddle", "a\r\nb", 0, Op::Insert, 1, {"xy"}, 0, "a\r\nxy\r\nb", 7, 3},
        {"InsertAtStart", "a\r\nb", 5, Op::Insert, 0, {"x"}, 0, "x\r\na\r\nb", 3, 3},
        {"InsertOnUncountedLastLine", "a\r\n", 0, Op::Insert, 1, {"x"}, 0, "a\r\nx\r\n", 6, 2},
        {"InsertBehindLineWithoutBreak", "a", 0, Op::Insert, 1, {"xy"}, 0, "a\r\nxy", 5, 2},
        {"InsertIntoEmptyText", "", 0, Op::Insert, 0, {"x"}, 0, "x\r\n", 3, 1},
        {"InsertEmptyLine", "a\r\nb", 0, Op::Insert, 1, {""}, 0, "a\r\n\r\nb", 5, 3},
        // Add: the same as Insert at Lines.Count.
        {"AddToEmptyText", "", 0, Op::Add, 0, {"   Tekst nr 00012"}, 0,
         "   Tekst nr 00012\r\n", 19, 1},
        {"AddBehindBreak", "a\r\n", 0, Op::Add, 0, {"b"}, 0, "a\r\nb\r\n", 6, 2},
        {"AddBehindLineWithoutBreak", "a\r\nb", 0, Op::Add, 0, {"c"}, 0, "a\r\nb\r\nc", 7, 3},
        // Delete: the line and its break; caret where they were.
        {"DeleteMiddle", "a\r\nbb\r\nc", 8, Op::Delete, 1, {}, 0, "a\r\nc", 3, 2},
        {"DeleteFirst", "a\r\nb", 0, Op::Delete, 0, {}, 0, "b", 0, 1},
        {"DeleteLastWithoutBreakKeepsBreakInFront", "a\r\nb", 0, Op::Delete, 1, {}, 0, "a\r\n",
         3, 1},
        {"DeleteOnlyLineWithoutBreak", "abc", 2, Op::Delete, 0, {}, 0, "", 0, 0},
        {"DeleteLastCountedWithBreak", "a\r\nb\r\n", 0, Op::Delete, 1, {}, 0, "a\r\n", 3, 1},
        {"DeleteEmptyCountedLine", "a\r\n\r\nb", 0, Op::Delete, 1, {}, 0, "a\r\nb", 3, 2},
        // Clear.
        {"Clear", "a\r\nb\r\n", 4, Op::Clear, 0, {}, 0, "", 0, 0},
        {"ClearEmpty", "", 0, Op::Clear, 0, {}, 0, "", 0, 0},
        // Caret placement: clamped; an offset inside a CR LF goes in front of it.
        {"CaretInsideLine", "ab\r\ncd", 0, Op::SetSelStart, 5, {}, 0, "ab\r\ncd", 5, 2},
        {"CaretInsideBreak", "ab\r\ncd", 0, Op::SetSelStart, 3, {}, 0, "ab\r\ncd", 2, 2},
        {"CaretBehindEnd", "ab\r\ncd", 0, Op::SetSelStart, 99, {}, 0, "ab\r\ncd", 6, 2},
        {"CaretOnUncountedLine", "ab\r\n", 0, Op::SetSelStart, 4, {}, 0, "ab\r\n", 4, 1},
        {"CaretNegative", "ab", 0, Op::SetSelStart, -5, {}, 0, "ab", 0, 1},
        // ReplaceLines: one edit for many lines; caret at the start of `first`.
        {"ReplaceMiddle", "a\r\nb\r\nc\r\nd", 0, Op::ReplaceLines, 1, {"x", "y", "z"}, 2,
         "a\r\nx\r\ny\r\nz\r\nd", 3, 5},
        {"ReplaceToEnd", "a\r\nb\r\nc", 0, Op::ReplaceLines, 1, {"x"}, 2, "a\r\nx", 3, 2},
        {"ReplaceRemovingToEnd", "a\r\nb\r\nc", 0, Op::ReplaceLines, 1, {}, 2, "a", 0, 1},
        {"ReplaceAll", "a\r\nb", 0, Op::ReplaceLines, 0, {"x", ""}, 2, "x\r\n", 0, 1},
        {"ReplaceAllByNothing", "a\r\nb", 0, Op::ReplaceLines, 0, {}, 2, "", 0, 0},
        {"ReplaceInsertOnly", "a\r\nb", 0, Op::ReplaceLines, 1, {"x"}, 0, "a\r\nx\r\nb", 3, 3},
        {"ReplaceKeepsUncountedLine", "a\r\nb\r\n", 0, Op::ReplaceLines, 0, {"c", "d", "e"}, 2,
         "c\r\nd\r\ne\r\n", 0, 3},
        // Windows-1250 bytes pass unchanged, NBSP and the undefined bytes included.
        {"CodePageBytes", "", 0, Op::Insert, 0, {"\xA0\x81\x83\x88\x90\x98\xB3\xEA\xB9"}, 0,
         "\xA0\x81\x83\x88\x90\x98\xB3\xEA\xB9\r\n", 11, 1},
    };
    // clang-format on
    return cases;
}

// The result starts with one empty line and each break adds another, so "" gives one line and
// "a\r\n" gives "a" and "".
std::vector<std::string> AllLinesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly followed by LF ends a line; a lone CR or LF stays in the line as an
        // ordinary byte.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back().push_back(text[i]);
        }
    }
    return lines;
}

// Joins with breaks between lines only, which undoes AllLinesOf. It has to go by AllLinesCount:
// for "a\r\n" Count is 1, and a loop up to Count would lose the final break.
std::string TextOf(const palvero::EditingArea& area) {
    std::string text;
    for (int i = 0; i < area.AllLinesCount(); ++i) {
        if (i > 0) text += "\r\n";
        text += area.Strings(i);
    }
    return text;
}

void CheckLineQueries(const palvero::EditingArea& area) {
    const std::string text = TextOf(area);
    int line = 0;
    // The end of the text is a valid caret position, so the loop includes it.
    for (int offset = 0; offset <= static_cast<int>(text.size()); ++offset) {
        if (offset > 0 && text[offset - 1] == '\n') ++line;
        ASSERT_EQ(area.LineFromChar(offset), line) << "offset " << offset;
        if (offset == 0 || text[offset - 1] == '\n') {
            ASSERT_EQ(area.LineIndex(line), offset) << "line " << line;
        }
    }
    // One past the last line, the uncounted one included, there is no start to report.
    ASSERT_EQ(area.LineIndex(area.AllLinesCount()), -1);
}

void CheckEditingAreaCase(palvero::EditingArea& area, const EditingAreaCase& c) {
    area.SetAllLines(AllLinesOf(c.text));
    // The caret goes in after the text because it is clamped to the text present at that moment.
    area.SetSelStart(c.caret);
    switch (c.op) {
        case Op::None:
            break;
        case Op::Insert:
            // at() throws if a row forgot its line, where operator[] would be undefined behaviour.
            area.Insert(c.index, c.lines.at(0));
            break;
        case Op::Add:
            area.Add(c.lines.at(0));
            break;
        case Op::Delete:
            area.Delete(c.index);
            break;
        case Op::Clear:
            area.Clear();
            break;
        case Op::SetSelStart:
            area.SetSelStart(c.index);
            break;
        case Op::ReplaceLines:
            // Replacing up to the end with nothing also takes the break in front: "a\r\nb\r\nc"
            // becomes "a", whereas Delete of a last line leaves that break in place.
            area.ReplaceLines(c.index, c.count, c.lines);
            break;
    }
    EXPECT_EQ(TextOf(area), c.expectedText);
    // For Op::None rows expectedCaret is not compared; they check the text, the count and the line
    // queries.
    if (c.op != Op::None) {
        EXPECT_EQ(area.SelStart(), c.expectedCaret);
    }
    EXPECT_EQ(area.Count(), c.expectedCount);
    CheckLineQueries(area);
}
