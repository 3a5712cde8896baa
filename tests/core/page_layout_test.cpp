/*
 * Checks page layout, repair and clearing of a text held in an in-memory editing area, by its
 * lines and its caret. Hand-written tables give a starting text and caret with the result
 * expected. Each case runs on the code under test and again, from a fresh area, on a reference
 * implementation held to the same expectations. That anchors the random test at the end, where no
 * expected text exists and the two implementations are only compared with each other.
 */
#include "pages/page_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "layout_reference.h"
#include "page_lines.h"
#include "text/memory_editing_area.h"

namespace {

using page_lines::Caret;
using page_lines::Cat;
using page_lines::Lines;
using page_lines::Numbered;
using page_lines::S;

// At 24 characters this is over the 21 a line may keep. The last space among the first 21
// characters is the 20th, so a wrap gives "aaaa bbbb cccc dddd" and "eeee", and that space is
// dropped.
const std::string W = "aaaa bbbb cccc dddd eeee";  // 24 characters, spaces at 5, 10, 15, 20

// `lines` are all lines of the area: a final "" is the uncounted line behind a
// final line break.
struct LayoutCase {
    // Also becomes the last part of the googletest test name, so it must be unique within its
    // table and hold only letters, digits and underscores.
    const char* name;
    Lines lines;
    // Line and column, both counted from 0: {1, 21} stands behind the 21st character of the second
    // line.
    Caret caret;
    Lines expected;
    Caret expectedCaret;
};

// googletest finds this by argument-dependent lookup and uses it to show the parameter, so
// failures and listings give the case name instead of a dump of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// The text has to be set before the caret, because the offset for a line and column is worked out
// from the lines already in the area.
palvero::MemoryEditingArea AreaWith(const Lines& lines, Caret caret) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(lines);
    area.SetSelStart(page_lines::OffsetOf(area, caret));
    return area;
}

// Both checks are non-fatal, so a wrong text does not hide a wrong caret, and the caller goes on
// to its next comparison.
void ExpectTextAndCaret(const palvero::MemoryEditingArea& area, const Lines& lines, Caret caret) {
    EXPECT_EQ(area.AllLines(), lines);
    EXPECT_EQ(page_lines::CaretOf(area), caret);
}

// The lines after a wrap on line 2 of page 0 pushed everything down by one:
// both old separators stand one line behind their positions.
const Lines kShiftedByWrap = Cat({{"t", "l1", "aaaa bbbb cccc dddd", "eeee"},
                                  Numbered(4, "l", 3),
                                  {S, "l7", S},
                                  Numbered(6, "p"),
                                  {S, "p6", "p7", S, "last", ""}});

const std::vector<LayoutCase> kLayoutCases = {
    {"EmptyText", {""}, {0, 0}, {""}, {0, 0}},
    {"LineOf21Stays",
     {"title", std::string(10, 'x') + " " + std::string(10, 'y'), ""},
     {1, 21},
     {"title", std::string(10, 'x') + " " + std::string(10, 'y'), ""},
     {1, 21}},
    {"SpaceAs21stCharacterIsDropped",
     {"title", std::string(20, 'a') + " b", ""},
     {0, 0},
     {"title", std::string(20, 'a'), "b", ""},
     {2, 1}},
    {"OnlySpaceFirstLeavesEmptyHead",
     {"title", " " + std::string(21, 'c'), ""},
     {0, 0},
     {"title", "", std::string(21, 'c'), ""},
     {2, 21}},
    {"LongWordBrokenAfter20thCharacterAgainAndAgain",
     {"title", std::string(45, 'w'), ""},
     {0, 0},
     {"title", std::string(20, 'w'), std::string(20, 'w'), std::string(5, 'w'), ""},
     {3, 5}},
    {"SpaceOnlyPastThe21stCharacter",
     {"title", std::string(25, 'w') + " end", ""},
     {0, 0},
     {"title", std::string(20, 'w'), "wwwww end", ""},
     {2, 9}},
    {"WrappedLastLineWithoutBreakGetsOne",
     {"title", std::string(20, 'a') + " b"},
     {1, 3},
     {"title", std::string(20, 'a'), "b", ""},
     {2, 1}},
    {"WrapOnLine7PushesTailPastSeparator",
     Cat({Numbered(7), {W, S, "next", ""}}),
     {10, 0},
     Cat({Numbered(7), {"aaaa bbbb cccc dddd", S, "eeee", S, "next", ""}}),
     {9, 4}},
    {"StartingAPage",
     Cat({Numbered(8), {"a", ""}}),
     {8, 1},
     Cat({Numbered(8), {S, "a", ""}}),
     {9, 1}},
    {"EmptyCountedLineOnSeparatorPosition",
     Cat({Numbered(8), {"", "x", ""}}),
     {9, 1},
     Cat({Numbered(8), {S, "", "x", ""}}),
     {9, 0}},
    {"ShortHyphenLineOnSeparatorPosition",
     Cat({Numbered(8), {"-----", ""}}),
     {8, 5},
     Cat({Numbered(8), {S, "-----", ""}}),
     {9, 5}},
    {"LongLineBeginningWithHyphenServesAsSeparator",
     Cat({Numbered(8), {"-" + std::string(19, 'x'), "y", ""}}),
     {9, 1},
     Cat({Numbered(8), {"-" + std::string(19, 'x'), "y", ""}}),
     {9, 1}},
    {"NothingBeyondTheLastCountedLine",
     Cat({Numbered(8), {""}}),
     {8, 0},
     Cat({Numbered(8), {""}}),
     {8, 0}},
    {"OldSeparatorsStayAsTextLines",
     Cat({{"t", "l1", W}, Numbered(5, "l", 3), {S}, Numbered(8, "p"), {S, "last", ""}}),
     {2, 0},
     kShiftedByWrap,
     {18, 2}},
};

const std::vector<LayoutCase> kRepairCases = {
    {"EmptyText", {""}, {0, 0}, {""}, {0, 0}},
    {"OnlySeparators", {S, S, ""}, {1, 3}, {""}, {0, 0}},
    {"ExactlyEightLinesGetNoSeparator",
     Cat({Numbered(8), {""}}),
     {2, 1},
     Cat({Numbered(8), {""}}),
     {7, 2}},
    {"NinthLineMovesBehindASeparator",
     Cat({Numbered(9), {""}}),
     {0, 0},
     Cat({Numbered(8), {S, "l8", ""}}),
     {9, 2}},
    {"TextLineBeginningWithThreeHyphensGoes",
     {"t", "---abc", "x", ""},
     {0, 0},
     {"t", "x", ""},
     {1, 1}},
    {"LastLineSeparatorWithoutBreak", {"t", "a", "---"}, {0, 0}, {"t", "a", ""}, {1, 1}},
    {"OldSeparatorsOnTextPositions",
     kShiftedByWrap,
     {3, 1},
     Cat({{"t", "l1", "aaaa bbbb cccc dddd", "eeee"},
          Numbered(4, "l", 3),
          {S, "l7"},
          Numbered(7, "p"),
          {S, "p7", "last", ""}}),
     {19, 4}},
    {"LongLinesWrapped",
     {"t", W, std::string(30, 'z'), ""},
     {0, 0},
     {"t", "aaaa bbbb cccc dddd", "eeee", std::string(20, 'z'), std::string(10, 'z'), ""},
     {4, 10}},
    {"HyphenLineNotBeginningWithThreeServesAsSeparator",
     Cat({Numbered(8), {"--" + std::string(18, 'x'), "y", ""}}),
     {3, 0},
     Cat({Numbered(8), {"--" + std::string(18, 'x'), "y", ""}}),
     {9, 1}},
};

// Both tables share one parameter type; the separate fixture classes keep their suites apart, so a
// case name such as EmptyText may occur in both.
class LayoutPagesTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutPagesTable, TextAndCaret) {
    const LayoutCase& c = GetParam();
    palvero::MemoryEditingArea area = AreaWith(c.lines, c.caret);
    palvero::LayoutPages(area);
    ExpectTextAndCaret(area, c.expected, c.expectedCaret);

    // Layout changes its area in place, so the reference needs a new one built from the same case.
    palvero::MemoryEditingArea literal = AreaWith(c.lines, c.caret);
    reference::LayoutPages(literal);
    ExpectTextAndCaret(literal, c.expected, c.expectedCaret);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutPagesTable, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RepairFormattingTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RepairFormattingTable, TextAndCaret) {
    const LayoutCase& c = GetParam();
    palvero::MemoryEditingArea area = AreaWith(c.lines, c.caret);
    bool inProgress = false;
    palvero::RepairFormatting(area, inProgress);
    ExpectTextAndCaret(area, c.expected, c.expectedCaret);
    // The flag must be down again on return: the calls below reuse it, and a repair that finds it
    // set does nothing.
    EXPECT_FALSE(inProgress);

    // A second repair straight after the first changes nothing.
    palvero::RepairFormatting(area, inProgress);
    ExpectTextAndCaret(area, c.expected, c.expectedCaret);

    palvero::MemoryEditingArea literal = AreaWith(c.lines, c.caret);
    reference::RepairFormatting(literal, inProgress);
    ExpectTextAndCaret(literal, c.expected, c.expectedCaret);
}

INSTANTIATE_TEST_SUITE_P(Cases, RepairFormattingTable, ::testing::ValuesIn(kRepairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RepairFormatting, DoesNothingWhileARepairRuns) {
    // A repair would change this text twice over, by removing "---x" and by putting a separator
    // before the ninth line. That it stays as it is shows that the call returned early.
    palvero::MemoryEditingArea area = AreaWith(Cat({Numbered(9), {"---x", ""}}), {2, 1});
    bool inProgress = true;
    palvero::RepairFormatting(area, inProgress);
    ExpectTextAndCaret(area, Cat({Numbered(9), {"---x", ""}}), {2, 1});
    // The call that did nothing must not lower the flag either, since it belongs to the repair
    // still running.
    EXPECT_TRUE(inProgress);
}

TEST(ClearText, KeepsTheFirstLineAndPutsTheCaretBelowIt) {
    // A text of a single line without a break keeps even its caret. In the other non-empty cases
    // the first line and one empty line remain, with the caret at {1, 0}.
    const LayoutCase cases[] = {
        {"Empty", {""}, {0, 0}, {""}, {0, 0}},
        {"OneLine", {"   Tekst nr 00001"}, {0, 4}, {"   Tekst nr 00001"}, {0, 4}},
        {"OneLineAndBreak", {"first", ""}, {1, 0}, {"first", ""}, {1, 0}},
        {"ThirtyLines", Cat({Numbered(30), {""}}), {12, 1}, {"l0", ""}, {1, 0}},
        {"NoFinalBreak", {"first", "a", "b"}, {0, 0}, {"first", ""}, {1, 0}},
        {"EmptyLinesBelow", {"first", "", "", ""}, {0, 2}, {"first", ""}, {1, 0}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        palvero::MemoryEditingArea area = AreaWith(c.lines, c.caret);
        palvero::ClearText(area);
        ExpectTextAndCaret(area, c.expected, c.expectedCaret);
        palvero::MemoryEditingArea literal = AreaWith(c.lines, c.caret);
        reference::ClearText(literal);
        ExpectTextAndCaret(literal, c.expected, c.expectedCaret);
    }
}

// Random texts of the kinds the layout meets: laid-out pages with edits in
// them, long lines with and without spaces, hyphen lines of every length,
// separators on and off their positions, with and without a final break.
class RandomTexts {
public:
    explicit RandomTexts(unsigned seed) : random_(seed) {}

    // With `hyphens` false the lines hold only letters and spaces. One text in four may have up to
    // 120 lines, the rest up to 30.
    Lines Next(bool hyphens) {
        Lines lines;
        const int count = Pick(0, Pick(0, 3) == 0 ? 120 : 30);
        for (int i = 0; i < count; ++i) lines.push_back(Line(i, hyphens));
        if (Pick(0, 1) == 0) lines.emplace_back();
        // Never returns an empty vector, not even for a count of 0: callers take front() of the
        // result or pick an index up to size() - 1.
        if (lines.empty()) lines.emplace_back();
        return lines;
    }

    // Both ends are included. The standard leaves the distribution's algorithm to the library, so
    // the same seed may give other texts with another standard library.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    // With hyphens on, three lines in ten are special: a separator anywhere, a separator on its
    // position or else a run of 1 to 25 hyphens, or text behind 1 to 3 hyphens. The rest are
    // ordinary, one in six of them empty.
    std::string Line(int index, bool hyphens) {
        if (hyphens) {
            switch (Pick(0, 9)) {
                case 0:
                    return S;
                case 1:
                    return index % 9 == 8 ? S
                                          : std::string(static_cast<std::size_t>(Pick(1, 25)), '-');
                case 2:
                    return std::string(static_cast<std::size_t>(Pick(1, 3)), '-') + Text(0, 25);
                default:
                    break;
            }
        }
        return Pick(0, 5) == 0 ? std::string() : Text(1, 60);
    }

    std::string Text(int minLength, int maxLength) {
        const int length = Pick(minLength, maxLength);
        // Some lines are one long word, others are words of random length.
        const int spaceEvery = Pick(0, 3) == 0 ? 0 : Pick(2, 12);
        std::string text;
        for (int i = 0; i < length; ++i) {
            // A space comes up once in spaceEvery + 1 characters on average: for 2, one in three.
            // With 0 there is none.
            const bool space = spaceEvery > 0 && Pick(0, spaceEvery) == 0;
            text.push_back(space ? ' ' : static_cast<char>('a' + Pick(0, 25)));
        }
        return text;
    }

    std::mt19937 random_;
};

// `texts` serves only to pick the caret, which may also stand at the very end of the text.
palvero::MemoryEditingArea RandomArea(RandomTexts& texts, const Lines& lines) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(lines);
    area.SetSelStart(texts.Pick(0, area.TextLength()));
    return area;
}

void ExpectSameAs(const palvero::MemoryEditingArea& area,
                  const palvero::MemoryEditingArea& literal) {
    EXPECT_EQ(area.AllLines(), literal.AllLines());
    EXPECT_EQ(area.SelStart(), literal.SelStart());
}

TEST(PageLayout, GivesWhatTheLineByLineRulesGiveOnRandomTexts) {
    // One generator runs through all rounds, so a failing round can be repeated only by running
    // the ones before it too.
    RandomTexts texts(20240611);
    for (int round = 0; round < 1500; ++round) {
        // The two remainders overlap: round 6 disturbs a laid-out text made with hyphens, round 3
        // one made without. Even the latter can hold separators, put in by the layout.
        const bool hyphens = round % 2 == 0;
        Lines lines = texts.Next(hyphens);
        if (round % 3 == 0) {
            // Lay the text out first, then disturb it a little, as typing does.
            palvero::MemoryEditingArea laidOut;
            laidOut.SetAllLines(lines);
            bool flag = false;
            reference::RepairFormatting(laidOut, flag);
            lines = laidOut.AllLines();
            const int edits = texts.Pick(1, 3);
            for (int e = 0; e < edits; ++e) {
                // Picked anew for each edit, as an insertion makes the list longer. An inserted
                // line goes in front of an existing one, never behind the last.
                const int at = texts.Pick(0, static_cast<int>(lines.size()) - 1);
                if (texts.Pick(0, 1) == 0) {
                    lines.insert(lines.begin() + at, texts.Next(false).front());
                } else {
                    // These 26 characters alone exceed the 21 a line may keep, so the edited line
                    // has to be wrapped, unless it is taken for a separator.
                    lines[static_cast<std::size_t>(at)] += " and more words typed here";
                }
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));

        const unsigned caretSeed = static_cast<unsigned>(round);
        // Two generators with the same seed, drawn from in step, give both areas the same caret in
        // each of the three comparisons. An extra draw from just one of them would set the carets
        // apart.
        RandomTexts caretA(caretSeed);
        RandomTexts caretB(caretSeed);

        palvero::MemoryEditingArea area = RandomArea(caretA, lines);
        palvero::MemoryEditingArea literal = RandomArea(caretB, lines);
        palvero::LayoutPages(area);
        reference::LayoutPages(literal);
        ExpectSameAs(area, literal);

        // Starts again from `lines`, not from the laid-out result, so a difference in one
        // operation does not carry over into the next.
        area = RandomArea(caretA, lines);
        literal = RandomArea(caretB, lines);
        bool flag = false;
        palvero::RepairFormatting(area, flag);
        reference::RepairFormatting(literal, flag);
        ExpectSameAs(area, literal);
        if (!hyphens) {
            // A copy, as the second repair works on the same area. Only the lines are compared
            // here, not the caret.
            const Lines repaired = area.AllLines();
            palvero::RepairFormatting(area, flag);
            EXPECT_EQ(area.AllLines(), repaired) << "second repair";
        }

        area = RandomArea(caretA, lines);
        literal = RandomArea(caretB, lines);
        palvero::ClearText(area);
        reference::ClearText(literal);
        ExpectSameAs(area, literal);

        // The checks do not stop the test by themselves; without this, one fault could repeat
        // itself through the remaining rounds.
        if (HasFailure()) break;
    }
}

}  // namespace
