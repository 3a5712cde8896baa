/*
 * Checks how a line breaks into screen rows and how a map keeps row counts for many lines. The
 * breaking tests feed each row start back into the search for the next one, first on short lines,
 * then on a huge line whose tail cannot be read. The map tests compare against slower references:
 * plain vectors summed anew after each random step, and a fresh map built from the line store's
 * current lines after each edit.
 */
#include "view/row_map.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "random_edits.h"
#include "text/memory_editing_area.h"
#include "view/row_breaking.h"

namespace {

using palvero::RowMap;
using palvero::RowWrap;
using Starts = std::vector<std::size_t>;

// The first row starts at 0 even when the line is empty, so the result has at least one entry. A
// start at or behind the end stops the walk, which is how five spaces at width 3 still give {0}.
Starts RowStarts(std::string_view line, int width, RowWrap wrap) {
    Starts starts{0};
    for (std::size_t s = palvero::NextRowStart(line, 0, width, wrap); s < line.size();
         s = palvero::NextRowStart(line, s, width, wrap)) {
        starts.push_back(s);
    }
    return starts;
}

TEST(RowBreaking, BreaksAtSpacesWithSpacesHangingAndLongWordsAnywhere) {
    constexpr RowWrap kSpaces = RowWrap::AtSpacesOrAnywhere;
    constexpr RowWrap kAny = RowWrap::Anywhere;
    struct Case {
        const char* line;
        int width;
        RowWrap wrap;
        Starts starts;
    };
    // In "abc def" at width 5 a full row would cut "def" behind its d, so the break moves back to
    // the space and the next row starts at 4; breaking anywhere starts it at 5.
    const std::vector<Case> cases = {
        {"", 5, kSpaces, {0}},
        {"     ", 3, kSpaces, {0}},
        {"abcde", 5, kSpaces, {0}},
        {"abcdef", 5, kSpaces, {0, 5}},
        {"abc def", 5, kSpaces, {0, 4}},
        // Spaces hang behind the row however many there are.
        {"abcde     fg", 5, kSpaces, {0, 10}},
        {"ab      cd", 5, kSpaces, {0, 8}},
        // Spaces opening the line take their cells, and a row of their own
        // only when wider than the view.
        {"   abcd", 5, kSpaces, {0, 5}},
        {"      a   b", 5, kSpaces, {0, 6}},
        // A word wider than the row fills rows; the row before keeps its word.
        {"ab cdefghijklm", 5, kSpaces, {0, 3, 8, 13}},
        {"abcdefghijkl mn", 5, kSpaces, {0, 5, 10}},
        {"a b c d e f", 3, kSpaces, {0, 4, 8}},
        {"abcdefgh", 1, kSpaces, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"abc def", 5, kAny, {0, 5}},
        {"abcde   fg", 5, kAny, {0, 8}},
        {"     ", 2, kAny, {0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowStarts(c.line, c.width, c.wrap), c.starts)
            << "\"" << c.line << "\" width " << c.width;
        EXPECT_EQ(palvero::CountRows(c.line, c.width, c.wrap), static_cast<int>(c.starts.size()));
    }
}

// The first screen of a 10 MiB line is broken from the line's first bytes
// alone: everything behind them is memory that cannot be read.
TEST(RowBreaking, FirstRowsOfAHugeLineReadOnlyTheirBytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = std::size_t{10} << 20;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    char* bytes = static_cast<char*>(memory);
    for (RowWrap wrap : {RowWrap::AtSpacesOrAnywhere, RowWrap::Anywhere}) {
        for (bool words : {true, false}) {
            ASSERT_EQ(mprotect(bytes, size, PROT_READ | PROT_WRITE), 0);
            // With words, each seventh byte is a space behind six letters; without, the page is
            // one unbroken word.
            for (std::size_t i = 0; i < page; ++i) bytes[i] = words && i % 7 == 6 ? ' ' : 'a';
            // A read behind the first page now faults, so code that looks for the end of the line
            // first cannot pass.
            ASSERT_EQ(mprotect(bytes + page, size - page, PROT_NONE), 0);
            const std::string_view line(bytes, size);
            std::size_t start = 0;
            for (int row = 0; row < 60; ++row) {
                start = palvero::NextRowStart(line, start, 20, wrap);
            }
            // Three six-letter words with two spaces between them fill 20 cells and the next space
            // hangs, so a row takes 21 bytes and 60 rows take 1260. The unbroken word takes 20 a
            // row, 1200 in all.
            EXPECT_GT(start, 60u * 14);
            EXPECT_LE(start, 60u * 21);
        }
    }
    munmap(memory, size);
}

// The map against a plain vector of row counts, through random edits,
// measurements, width changes and look-ups, across chunk splits and merges.
TEST(RowMap, FollowsAPlainListOfRowCounts) {
    std::mt19937 random(7);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<std::size_t> lengths;
    std::vector<int> rows;
    std::vector<bool> measured;
    int width = 20;
    // Length divided by width, rounded up, but at least 1 so that an empty line has a row: 41
    // bytes at width 20 give (41 + 19) / 20 = 3. Breaking at spaces may need more rows, so this is
    // exact only for a line that fits the width, which is why such lines count as measured at
    // once.
    auto estimate = [&](std::size_t length) {
        return length <= static_cast<std::size_t>(width)
                   ? 1
                   : static_cast<int>((length + static_cast<std::size_t>(width) - 1) /
                                      static_cast<std::size_t>(width));
    };
    auto randomLength = [&] {
        return static_cast<std::size_t>(pick(0, 3) == 0 ? pick(0, 90) : pick(0, 20));
    };
    RowMap map;
    map.Reset(width, 0, [](int) { return std::size_t{0}; });
    for (int step = 0; step < 3000; ++step) {
        const int n = static_cast<int>(lengths.size());
        // Of 100 draws, 55 replace lines, 25 measure one, 3 change the width and 17 only look up.
        // While there are no lines, a draw meant for measuring falls through to the width change.
        const int choice = pick(0, 99);
        if (choice < 55) {
            const int first = pick(0, n);
            // Mostly small edits, with an occasional large removal or up to 3000 new lines, so
            // that chunks both fill up and empty out.
            const int removed =
                pick(0, 4) == 0 ? pick(0, n - first) : pick(0, std::min(3, n - first));
            const int inserted = pick(0, 9) == 0 ? pick(0, 3000) : pick(0, 3);
            std::vector<std::size_t> added(static_cast<std::size_t>(inserted));
            for (std::size_t& length : added) length = randomLength();
            // The callback's index counts from the first inserted line, not from the start of the
            // map.
            map.ReplaceLines(first, removed, inserted,
                             [&](int i) { return added[static_cast<std::size_t>(i)]; });
            lengths.erase(lengths.begin() + first, lengths.begin() + first + removed);
            lengths.insert(lengths.begin() + first, added.begin(), added.end());
            rows.erase(rows.begin() + first, rows.begin() + first + removed);
            measured.erase(measured.begin() + first, measured.begin() + first + removed);
            // Inserted at once: one by one, the plain list's moves would cost
            // more than everything the map does.
            std::vector<int> addedRows;
            std::vector<bool> addedMeasured;
            for (const std::size_t length : added) {
                addedRows.push_back(estimate(length));
                addedMeasured.push_back(length <= static_cast<std::size_t>(width));
            }
            rows.insert(rows.begin() + first, addedRows.begin(), addedRows.end());
            measured.insert(measured.begin() + first, addedMeasured.begin(), addedMeasured.end());
        } else if (choice < 80 && n > 0) {
            const int line = pick(0, n - 1);
            const int count = pick(1, 9);
            // The count is unrelated to the line's length: a measurement replaces the estimate and
            // holds until the line is replaced or the width changes.
            map.Measure(line, count);
            rows[static_cast<std::size_t>(line)] = count;
            measured[static_cast<std::size_t>(line)] = true;
        } else if (choice < 83) {
            width = pick(1, 40);
            map.Reset(width, n, [&](int i) { return lengths[static_cast<std::size_t>(i)]; });
            for (int i = 0; i < n; ++i) {
                rows[static_cast<std::size_t>(i)] = estimate(lengths[static_cast<std::size_t>(i)]);
                measured[static_cast<std::size_t>(i)] =
                    lengths[static_cast<std::size_t>(i)] <= static_cast<std::size_t>(width);
            }
        }
        // Look-ups after every step.
        std::vector<std::int64_t> firstRow(rows.size() + 1, 0);
        // Writing from the second entry on leaves firstRow[i] as the rows before line i and the
        // last entry as the total: rows {2, 1, 3} give {0, 2, 3, 6}. The 64-bit start value keeps
        // the sum in 64 bits.
        std::inclusive_scan(rows.begin(), rows.end(), firstRow.begin() + 1, std::plus<>(),
                            std::int64_t{0});
        ASSERT_EQ(map.LineCount(), static_cast<int>(rows.size()));
        ASSERT_EQ(map.TotalRows(), firstRow.back()) << "step " << step << " choice " << choice;
        ASSERT_EQ(map.FirstRowOf(map.LineCount()), firstRow.back());
        for (int probe = 0; probe < 5 && !rows.empty(); ++probe) {
            const int line = pick(0, static_cast<int>(rows.size()) - 1);
            ASSERT_EQ(map.FirstRowOf(line), firstRow[static_cast<std::size_t>(line)]);
            ASSERT_EQ(map.RowsOf(line), rows[static_cast<std::size_t>(line)]);
            ASSERT_EQ(map.IsMeasured(line), measured[static_cast<std::size_t>(line)]);
            // Each line has at least one row, so the total is above 0 here and the range is not
            // empty.
            const std::int64_t row =
                std::uniform_int_distribution<std::int64_t>(0, firstRow.back() - 1)(random);
            const auto place = map.PlaceOfRow(row);
            const auto after = std::upper_bound(firstRow.begin(), firstRow.end(), row);
            const int expectedLine = static_cast<int>(after - firstRow.begin()) - 1;
            ASSERT_EQ(place.line, expectedLine) << "row " << row << " step " << step;
            ASSERT_EQ(place.rowInLine, row - firstRow[static_cast<std::size_t>(expectedLine)]);
        }
    }
}

// Told by the line store of every edit, the map counts what a fresh map of
// the same lines counts.
TEST(RowMap, FollowsTheLineStore) {
    palvero::MemoryEditingArea area;
    RowMap map;
    // The map takes the lines already there before it starts observing, since it is told only of
    // later edits.
    map.Reset(10, area.AllLinesCount(), [&](int i) { return area.Strings(i).size(); });
    area.SetObserver(&map);
    RandomEdits edits(11);
    for (int step = 0; step < 2000; ++step) {
        edits.Apply(area);
        RowMap fresh;
        fresh.Reset(10, area.AllLinesCount(), [&](int i) { return area.Strings(i).size(); });
        ASSERT_EQ(map.LineCount(), fresh.LineCount());
        ASSERT_EQ(map.TotalRows(), fresh.TotalRows());
        // Neither map is given a measurement, so equal line lengths must give equal counts.
        for (int i = 0; i < area.AllLinesCount(); ++i) ASSERT_EQ(map.RowsOf(i), fresh.RowsOf(i));
    }
    // The map is destroyed before the area, being declared after it, so the area must let go of it
    // first.
    area.SetObserver(nullptr);
}

}  // namespace
