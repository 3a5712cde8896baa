// The layout pass skips the lines its last run found in order; these tests
// hold that skipping to what a pass over the whole text gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "layout_reference.h"
#include "page_lines.h"
#include "pages/page_layout.h"
#include "random_edits.h"
#include "text/memory_editing_area.h"

namespace {

using page_lines::Lines;
using page_lines::S;

// Every edit must lower the note to the first line whose text or index it
// changes; anything higher lets the pass skip a line that needs work.
TEST(CheckedPrefix, EveryEditLowersItToTheFirstLineItTouches) {
    struct Case {
        const char* name;
        Lines lines;
        std::function<void(palvero::MemoryEditingArea&)> edit;
        int expected;
    };
    const Lines six = {"l0", "l1", "l2", "l3", "l4", "l5"};
    const Lines sixAndBreak = {"l0", "l1", "l2", "l3", "l4", "l5", ""};
    const std::vector<Case> cases = {
        {"Insert", six, [](auto& a) { a.Insert(3, "x"); }, 3},
        {"AppendBehindTheLastLine", six, [](auto& a) { a.Add("x"); }, 6},
        {"InsertOnTheUncountedLine", sixAndBreak, [](auto& a) { a.Insert(6, "x"); }, 6},
        {"Delete", six, [](auto& a) { a.Delete(2); }, 2},
        {"DeleteTheLastLine", six, [](auto& a) { a.Delete(5); }, 5},
        {"ReplaceLines", six,
         [](auto& a) {
             a.ReplaceLines(4, 1, {"x", "y"});
         },
         4},
        {"ReplaceNothingByALine", six, [](auto& a) { a.ReplaceLines(1, 0, {"x"}); }, 1},
        {"SetAllLines", six,
         [](auto& a) {
             a.SetAllLines({"l0", "l1"});
         },
         0},
        {"Clear", six, [](auto& a) { a.Clear(); }, 0},
        {"CaretMovesOnly", six, [](auto& a) { a.SetSelStart(4); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        palvero::MemoryEditingArea area;
        area.SetAllLines(c.lines);
        EXPECT_EQ(area.CheckedPrefix(), 0);
        area.SetCheckedPrefix(100);
        EXPECT_EQ(area.CheckedPrefix(), 6) << "never past the counted lines";
        EXPECT_EQ(area.RepairedPrefix(), 0);
        area.SetRepairedPrefix(100);
        EXPECT_EQ(area.RepairedPrefix(), 6) << "never past the counted lines";
        c.edit(area);
        EXPECT_EQ(area.CheckedPrefix(), c.expected);
        EXPECT_EQ(area.RepairedPrefix(), c.expected);
    }
}

// One area lives through many random edits and passes, as the window's does
// while the operator types; after every step its own pass (`pass`) must give
// exactly what the line-by-line pass (`wholePass`) gives on a fresh copy of
// the same text and caret. The text is cut back when it grows long.
void ExpectPassesAfterEdits(const std::function<void(palvero::MemoryEditingArea&)>& edit,
                            const std::function<void(palvero::MemoryEditingArea&)>& pass,
                            const std::function<void(palvero::MemoryEditingArea&)>& wholePass) {
    palvero::MemoryEditingArea area;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        edit(area);
        palvero::MemoryEditingArea whole;
        whole.SetAllLines(area.AllLines());
        whole.SetSelStart(area.SelStart());
        pass(area);
        wholePass(whole);
        ASSERT_EQ(area.AllLines(), whole.AllLines());
        ASSERT_EQ(area.SelStart(), whole.SelStart());
        if (area.AllLinesCount() > 400) area.ReplaceLines(200, area.AllLinesCount() - 200, {"end"});
    }
}

// The repair starts behind the pages its last run left in order. After any
// edits it must give what a repair of the whole text gives: lines that
// begin with "---", separators that are not exact, lines at a page's start
// that could stand in for a separator and lines to wrap all break the
// pages they stand in.
TEST(RepairedPrefix, RepairsAfterEditsGiveWhatAWholeRepairGives) {
    RandomEdits edits(11);
    const Lines words = {"ala",
                         "ma kota",
                         "",
                         "---",
                         "---x",
                         std::string(23, 'x'),
                         "aaaa bbbb cccc dddd eeee",
                         S,
                         S + "-",
                         "-",
                         "-- ala ma kota i psa",
                         "abc ---def ghi jklm nopq"};
    auto pick = [&](int low, int high) { return edits.Pick(low, high); };
    auto word = [&] { return edits.Choose(words); };
    auto edit = [&](palvero::MemoryEditingArea& area) {
        const int all = area.AllLinesCount();
        const int count = area.Count();
        switch (pick(0, 6)) {
            case 0:
                area.Insert(pick(0, count), word());
                break;
            case 1:
                if (count > 0) area.Delete(pick(0, count - 1));
                break;
            case 5: {
                // Opening a text: the pages of the last repair with one line
                // changed anywhere, the notes found afresh.
                Lines text = area.AllLines();
                const auto line = static_cast<std::size_t>(pick(0, all - 1));
                text[line] = pick(0, 1) ? word() : text[line] + word();
                area.SetAllLines(text);
                palvero::NoteLaidOutLines(area);
                break;
            }
            case 2: {
                // Typing at or near the end, where the operator works.
                const int line = std::max(0, all - 1 - pick(0, 12));
                area.ReplaceLines(line, 1, {std::string(area.Strings(line)) + word()});
                break;
            }
            case 3:
                area.Add(word());
                break;
            case 4:
                palvero::LayoutPages(area);
                break;
            default:
                if (pick(0, 30) == 0) area.SetAllLines({word(), word()});
                break;
        }
    };
    bool repairing = false;
    ExpectPassesAfterEdits(
        edit, [&](palvero::MemoryEditingArea& area) { palvero::RepairFormatting(area, repairing); },
        [](palvero::MemoryEditingArea& whole) {
            bool wholeRepairing = false;
            reference::RepairFormatting(whole, wholeRepairing);
        });
}

// The layout pass reads on from the lines its last run found in order; after
// any edits and repairs it must give what the line-by-line pass gives.
TEST(CheckedPrefix, PassesAfterEditsGiveWhatAWholePassGives) {
    RandomEdits edits(7);
    const Lines words = {
        "ala", "ma", "kota", "", "---", std::string(23, 'x'), "aaaa bbbb cccc dddd eeee",
        S,     "-",  "zz"};
    auto pick = [&](int low, int high) { return edits.Pick(low, high); };
    auto word = [&] { return edits.Choose(words); };
    bool repairing = false;
    auto edit = [&](palvero::MemoryEditingArea& area) {
        const int all = area.AllLinesCount();
        const int count = area.Count();
        switch (pick(0, 9)) {
            case 0:
            case 1:
                area.Insert(pick(0, count), word());
                break;
            case 2:
                if (count > 0) area.Delete(pick(0, count - 1));
                break;
            case 3:
            case 4: {
                // Typing somewhere: a line grows.
                const int line = pick(0, all - 1);
                area.ReplaceLines(line, 1, {std::string(area.Strings(line)) + " " + word()});
                break;
            }
            case 5: {
                const int first = pick(0, all - 1);
                const int n = pick(0, all - first);
                Lines lines;
                for (int k = pick(first + n == all ? 1 : 0, 3); k > 0; --k) lines.push_back(word());
                area.ReplaceLines(first, n, lines);
                break;
            }
            case 6:
                if (pick(0, 20) == 0) area.SetAllLines({word(), word()});
                break;
            case 7:
                palvero::RepairFormatting(area, repairing);
                break;
            case 8: {
                // As after opening a text that needs work somewhere: the
                // note is found afresh.
                const int line = pick(0, all - 1);
                area.ReplaceLines(line, 1, {word() + " " + std::string(area.Strings(line))});
                palvero::NoteLaidOutLines(area);
                break;
            }
            default:
                break;
        }
        area.SetSelStart(pick(0, area.TextLength()));
    };
    ExpectPassesAfterEdits(edit, palvero::LayoutPages, reference::LayoutPages);
}

}  // namespace
