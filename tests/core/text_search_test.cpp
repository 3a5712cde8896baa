#include "search/text_search.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "encoding/windows1250.h"
#include "encoding/windows1250_case.h"
#include "text/memory_editing_area.h"

namespace {

using palvero::SearchDirection;
using palvero::TextPosition;
constexpr auto Forward = SearchDirection::Forward;
constexpr auto Backward = SearchDirection::Backward;

// Polish letters in Windows-1250, capital and small.
const std::pair<unsigned char, unsigned char> kPolishLetters[] = {
    {0xA5, 0xB9},  // Ą ą
    {0xC6, 0xE6},  // Ć ć
    {0xCA, 0xEA},  // Ę ę
    {0xA3, 0xB3},  // Ł ł
    {0xD1, 0xF1},  // Ń ń
    {0xD3, 0xF3},  // Ó ó
    {0x8C, 0x9C},  // Ś ś
    {0x8F, 0x9F},  // Ź ź
    {0xAF, 0xBF},  // Ż ż
};

TEST(SearchCaseFolding, PolishLettersBothWays) {
    for (auto [capital, small] : kPolishLetters) {
        EXPECT_EQ(palvero::FoldWindows1250Case(capital), small) << int(capital);
        EXPECT_EQ(palvero::FoldWindows1250Case(small), small) << int(small);
    }
    EXPECT_EQ(palvero::FoldWindows1250Case('Q'), 'q');
    EXPECT_EQ(palvero::FoldWindows1250Case('q'), 'q');
}

TEST(SearchCaseFolding, NonLettersUnchanged) {
    // Digits, punctuation, the space, NBSP, ×, ÷, ß (no capital here), ˙, µ,
    // the euro sign, quotes and dashes, and the bytes the code page leaves
    // undefined.
    const unsigned char bytes[] = {'0',  '9',  ' ',  '-',  '@',  '[',  '`',  '{',  0x00,
                                   0x7F, 0xA0, 0xD7, 0xF7, 0xDF, 0xFF, 0xB5, 0x80, 0x84,
                                   0x93, 0x96, 0x97, 0x81, 0x83, 0x88, 0x90, 0x98};
    for (unsigned char byte : bytes) {
        EXPECT_EQ(palvero::FoldWindows1250Case(byte), byte) << int(byte);
    }
}

// Every byte against the C library's Unicode case mapping: a capital whose
// small letter the code page holds folds to it, every other byte to itself.
TEST(SearchCaseFolding, AgreesWithUnicodeOnEveryByte) {
    const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(unicode, static_cast<locale_t>(nullptr));
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char16_t unit = palvero::Windows1250ToUnicode(byte);
        const auto lower = static_cast<char16_t>(towlower_l(unit, unicode));
        const unsigned char expected = lower != unit && palvero::IsWindows1250(lower)
                                           ? palvero::UnicodeToWindows1250(lower)
                                           : byte;
        EXPECT_EQ(palvero::FoldWindows1250Case(byte), expected) << "byte " << b;
    }
    freelocale(unicode);
}

palvero::MemoryEditingArea AreaOf(const std::vector<std::string>& lines) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(lines);
    return area;
}

struct Found {
    TextPosition start;
    TextPosition end;
    bool wrapped;
    bool operator==(const Found&) const = default;
};

std::optional<Found> Find(const palvero::EditingArea& area, const std::string& pattern,
                          TextPosition from, SearchDirection direction) {
    const auto match = palvero::FindText(area, pattern, from, direction);
    if (!match) return std::nullopt;
    return Found{match->start, match->end, match->wrapped};
}

std::ostream& operator<<(std::ostream& os, const std::optional<Found>& found) {
    if (!found) return os << "none";
    return os << "(" << found->start.line << "," << found->start.column << ")-(" << found->end.line
              << "," << found->end.column << ")" << (found->wrapped ? " wrapped" : "");
}

struct FindCase {
    const char* name;
    std::vector<std::string> lines;
    std::string pattern;
    TextPosition from;
    SearchDirection direction;
    std::optional<Found> expected;
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(SearchFind, Case) {
    const FindCase& c = GetParam();
    const palvero::MemoryEditingArea area = AreaOf(c.lines);
    EXPECT_EQ(Find(area, c.pattern, c.from, c.direction), c.expected);
}

// "łódź" and "ŁÓDŹ" in Windows-1250.
const std::string kLodzSmall = "\xB3\xF3\x64\x9F";
const std::string kLodzCapital = "\xA3\xD3\x44\x8F";

// One row per case reads better than the formatter's columns.
// clang-format off
const FindCase kFindCases[] = {
    // Letter case.
    {"CapitalsFindSmallPolish", {"w " + kLodzSmall + " jest"}, kLodzCapital, {0, 0}, Forward,
     Found{{0, 2}, {0, 6}, false}},
    {"SmallFindCapitalPolish", {"W " + kLodzCapital}, kLodzSmall, {0, 0}, Forward,
     Found{{0, 2}, {0, 6}, false}},
    {"MixedCaseBackward", {"Ala ma KOTA"}, "kOtA", {0, 11}, Backward,
     Found{{0, 7}, {0, 11}, false}},
    {"PolishLetterIsNotItsBaseLetter", {"lodz"}, kLodzSmall, {0, 0}, Forward, std::nullopt},
    // A line break matches a space of the pattern, and only a space.
    {"SpaceMatchesOneBreak", {"ala ma", "kota"}, "ma kota", {0, 0}, Forward,
     Found{{0, 4}, {1, 4}, false}},
    // Two long lines, and the same break fits two spaces of the pattern: the
    // earlier start wins, whichever space is tried first.
    {"TwoSpacesFitOneBreakEarlierWins", {"xxxxxxa a", "a axxxxxx"}, "a a a", {0, 0}, Forward,
     Found{{0, 6}, {1, 1}, false}},
    {"TwoSpacesOverTwoBreaks", {"x ala", "ma", "kota y"}, "ala ma kota", {0, 0}, Forward,
     Found{{0, 2}, {2, 4}, false}},
    {"SpaceStillMatchesASpace", {"ala ma kota"}, "ma kota", {0, 0}, Forward,
     Found{{0, 4}, {0, 11}, false}},
    {"SpaceAndBreakInOnePattern", {"ala ma kota", "i psa"}, "ma kota i", {0, 0}, Forward,
     Found{{0, 4}, {1, 1}, false}},
    {"BreakMatchesNoOtherByte", {"ma", "kota"}, "makota", {0, 0}, Forward, std::nullopt},
    {"BreakIsOneCharacter", {"ma ", "kota"}, "ma kota", {0, 0}, Forward, std::nullopt},
    {"SpaceBeforeBreakNeedsTwo", {"ma ", "kota"}, "ma  kota", {0, 0}, Forward,
     Found{{0, 0}, {1, 4}, false}},
    {"PatternStartsAtBreak", {"ab", "cd"}, " cd", {0, 0}, Forward, Found{{0, 2}, {1, 2}, false}},
    {"PatternEndsAtBreak", {"ab", "cd"}, "ab ", {0, 0}, Forward, Found{{0, 0}, {1, 0}, false}},
    {"BreakBeforeEmptyLastLine", {"ab", ""}, "b ", {0, 0}, Forward, Found{{0, 1}, {1, 0}, false}},
    {"NoBreakBehindLastLine", {"ab"}, "b ", {0, 0}, Forward, std::nullopt},
    {"OverAnEmptyLine", {"a", "", "b"}, "a  b", {0, 0}, Forward, Found{{0, 0}, {2, 1}, false}},
    {"OverAnEmptyLineBackward", {"a", "", "b"}, "a  b", {2, 1}, Backward,
     Found{{0, 0}, {2, 1}, false}},
    {"BackwardOverBreaks", {"x ala", "ma", "kota y"}, "ala ma kota", {2, 6}, Backward,
     Found{{0, 2}, {2, 4}, false}},
    // Patterns longer than a line.
    {"LongerThanALineAcross", {"abcdefghijklmnopqrst", "uvw xyz"}, "abcdefghijklmnopqrst uvw",
     {0, 0}, Forward, Found{{0, 0}, {1, 3}, false}},
    {"LongerThanEveryLineWithoutSpace", {"abc", "def"}, "abcdef", {0, 0}, Forward, std::nullopt},
    {"LongerThanTheText", {"ab", "cd"}, "ab cd ef", {0, 0}, Forward, std::nullopt},
    {"LongerThanTheTextBackward", {"ab", "cd"}, "ab cd ef", {1, 2}, Backward, std::nullopt},
    // Separator lines are text like any other.
    {"AcrossASeparator", {"koniec", "--------------------", "strony"}, "koniec -- ", {0, 0},
     Forward, std::nullopt},
    {"IntoASeparator", {"koniec", "--------------------", "strony"}, "koniec ---", {0, 0},
     Forward, Found{{0, 0}, {1, 3}, false}},
    {"OverAWholeSeparator", {"koniec", "--------------------", "strony"},
     "c -------------------- s", {0, 0}, Forward, Found{{0, 5}, {2, 1}, false}},
    // The ends of the text.
    {"AtTheVeryStart", {"kot i pies", "pies"}, "KOT", {0, 0}, Forward,
     Found{{0, 0}, {0, 3}, false}},
    {"AtTheVeryEnd", {"kot i pies", "i kot"}, "kot", {1, 2}, Forward,
     Found{{1, 2}, {1, 5}, false}},
    {"AtTheVeryEndBackward", {"pies i kot"}, "kot", {0, 10}, Backward,
     Found{{0, 7}, {0, 10}, false}},
    {"AtTheVeryStartBackward", {"kot", "pies"}, "kot", {0, 3}, Backward,
     Found{{0, 0}, {0, 3}, false}},
    {"FromInsideAMatchForward", {"kot kot"}, "kot", {0, 1}, Forward,
     Found{{0, 4}, {0, 7}, false}},
    {"FromInsideAMatchBackward", {"kot kot"}, "kot", {0, 6}, Backward,
     Found{{0, 0}, {0, 3}, false}},
    // Wrapping at the ends.
    {"WrapsToTheStart", {"kot", "pies", "mysz"}, "kot", {0, 1}, Forward,
     Found{{0, 0}, {0, 3}, true}},
    {"WrapsToTheEnd", {"kot", "pies", "kot"}, "pies", {1, 3}, Backward,
     Found{{1, 0}, {1, 4}, true}},
    {"WrapsToTheLastOfSeveral", {"a kot", "kot kot b"}, "kot", {0, 2}, Backward,
     Found{{1, 4}, {1, 7}, true}},
    {"WrapsToAMatchAcrossTheStartLine", {"ala ma", "kota"}, "ma kota", {1, 4}, Forward,
     Found{{0, 4}, {1, 4}, true}},
    {"WrapsToAMatchAcrossTheStartLineBackward", {"ala ma", "kota"}, "ma kota", {0, 5}, Backward,
     Found{{0, 4}, {1, 4}, true}},
    {"WrapsToAMatchEndingBehindTheStart", {"ala ma", "kota"}, "ma kota", {1, 2}, Backward,
     Found{{0, 4}, {1, 4}, true}},
    {"OnlyMatchFromItsEnd", {"jeden kot"}, "kot", {0, 9}, Forward, Found{{0, 6}, {0, 9}, true}},
    {"OnlyMatchFromItsStartBackward", {"jeden kot"}, "kot", {0, 6}, Backward,
     Found{{0, 6}, {0, 9}, true}},
    // Nothing to find.
    {"NoMatch", {"ala ma", "kota"}, "psa", {0, 3}, Forward, std::nullopt},
    {"NoMatchBackward", {"ala ma", "kota"}, "psa", {0, 3}, Backward, std::nullopt},
    {"EmptyPattern", {"ala"}, "", {0, 0}, Forward, std::nullopt},
    {"EmptyText", {}, "a", {0, 0}, Backward, std::nullopt},
    // A place outside the text is clamped to it.
    {"FromBehindTheText", {"kot", "kot"}, "kot", {7, 9}, Backward, Found{{1, 0}, {1, 3}, false}},
    {"FromBeforeTheText", {"kot"}, "kot", {-1, -4}, Forward, Found{{0, 0}, {0, 3}, false}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, SearchFind, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A long text is read in two halves at once: the earlier half's match wins,
// the later half's counts when the earlier has none, a match may start on
// the earlier half's last line and run over its break, and wrapping still
// finds the first match.
TEST(SearchLongText, HalvesAgreeWithTheTextOrder) {
    constexpr int kLines = 250000;
    constexpr int kMiddle = (kLines - 1) / 2;  // the earlier half's last line
    struct LongCase {
        const char* name;
        std::vector<std::pair<int, std::string>> placed;  // line, its text
        TextPosition from;
        std::optional<Found> expected;
    };
    const LongCase cases[] = {
        {"OnlyInTheLaterHalf",
         {{200000, "xx qq rr"}},
         {0, 0},
         Found{{200000, 3}, {200000, 8}, false}},
        {"EarlierHalfWins",
         {{10, "qq rr"}, {200000, "qq rr"}},
         {0, 0},
         Found{{10, 0}, {10, 5}, false}},
        {"OverTheMiddleBreak",
         {{kMiddle, "abc qq"}, {kMiddle + 1, "rr abc"}, {200000, "qq rr"}},
         {0, 0},
         Found{{kMiddle, 4}, {kMiddle + 1, 2}, false}},
        {"Nowhere", {}, {0, 0}, std::nullopt},
        {"WrapsToTheEarliest",
         {{5, "qq rr"}, {130000, "qq rr"}},
         {140000, 0},
         Found{{5, 0}, {5, 5}, true}},
    };
    for (const LongCase& c : cases) {
        std::vector<std::string> lines(kLines, "abc def ghij");
        for (const auto& [line, text] : c.placed) lines[static_cast<std::size_t>(line)] = text;
        const palvero::MemoryEditingArea area = AreaOf(lines);
        EXPECT_EQ(Find(area, "QQ rr", c.from, Forward), c.expected) << c.name;
    }
}

// The find bar's walk: next from the end of the current match, previous from
// its start, as the window does with caret offsets.
std::vector<std::pair<int, int>> Walk(const palvero::EditingArea& area, const std::string& pattern,
                                      SearchDirection direction) {
    std::vector<std::pair<int, int>> visited;
    int from = direction == Forward ? 0 : palvero::OffsetOfPosition(area, {1 << 30, 0});
    for (int step = 0; step < 100; ++step) {
        const auto match = palvero::FindTextFromOffset(area, pattern, from, direction);
        if (!match || match->wrapped) break;
        visited.emplace_back(match->startOffset, match->endOffset);
        from = direction == Forward ? match->endOffset : match->startOffset;
    }
    return visited;
}

TEST(SearchWalk, NextVisitsEveryMatchAndPreviousWalksThemBack) {
    // Matches in a line, across a break, past an empty line and a separator,
    // and at both ends of the text.
    const palvero::MemoryEditingArea area =
        AreaOf({"Ma kota ma", "kota", "", "--------------------", "i ma kota", "ma kota"});
    // Offsets, a line break counting two.
    const std::vector<std::pair<int, int>> expected = {{0, 7}, {8, 16}, {44, 51}, {53, 60}};
    auto forward = Walk(area, "ma kota", Forward);
    EXPECT_EQ(forward, expected);
    auto backward = Walk(area, "MA KOTA", Backward);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected);
}

TEST(SearchWalk, OverlappingMatchesArePassedOver) {
    const palvero::MemoryEditingArea area = AreaOf({"aaaaa"});
    EXPECT_EQ(Walk(area, "aa", Forward), (std::vector<std::pair<int, int>>{{0, 2}, {2, 4}}));
    EXPECT_EQ(Walk(area, "aa", Backward), (std::vector<std::pair<int, int>>{{3, 5}, {1, 3}}));
}

TEST(SearchWalk, WrapsOnceAndGoesOn) {
    const palvero::MemoryEditingArea area = AreaOf({"kot", "i kot"});
    auto match = palvero::FindTextFromOffset(area, "kot", 10, Forward);  // behind the last
    ASSERT_TRUE(match);
    EXPECT_TRUE(match->wrapped);
    EXPECT_EQ(match->startOffset, 0);
    match = palvero::FindTextFromOffset(area, "kot", match->endOffset, Forward);
    ASSERT_TRUE(match);
    EXPECT_FALSE(match->wrapped);
    EXPECT_EQ(match->startOffset, 7);
}

TEST(SearchOffsets, MatchOffsetsCountEachBreakTwice) {
    const palvero::MemoryEditingArea area = AreaOf({"ala ma", "kota", "i psa"});
    const auto match = palvero::FindTextFromOffset(area, "kota i", 0, Forward);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->start, (TextPosition{1, 0}));
    EXPECT_EQ(match->end, (TextPosition{2, 1}));
    EXPECT_EQ(match->startOffset, 8);
    EXPECT_EQ(match->endOffset, 15);
}

TEST(SearchOffsets, PositionsAndOffsets) {
    const palvero::MemoryEditingArea area = AreaOf({"ala ma", "kota", ""});
    struct Row {
        int offset;
        TextPosition position;
        int back;  // the offset of the position
    };
    const Row rows[] = {{0, {0, 0}, 0},   {6, {0, 6}, 6},   {7, {0, 6}, 6},   {8, {1, 0}, 8},
                        {12, {1, 4}, 12}, {14, {2, 0}, 14}, {99, {2, 0}, 14}, {-3, {0, 0}, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(palvero::PositionOfOffset(area, row.offset), row.position) << row.offset;
        EXPECT_EQ(palvero::OffsetOfPosition(area, row.position), row.back) << row.offset;
    }
    EXPECT_EQ(palvero::OffsetOfPosition(area, {0, 50}), 6);
    EXPECT_EQ(palvero::OffsetOfPosition(area, {9, 0}), 14);
}

// The lines each in an allocation of its own and of its exact size, so that
// no two lie back to back and a read past a line's end reaches memory no line
// owns (which AddressSanitizer reports).
class ScatteredLines : public palvero::MemoryEditingArea {
public:
    explicit ScatteredLines(const std::vector<std::string>& lines) {
        SetAllLines(lines);
        for (const std::string& line : lines) {
            copies_.emplace_back(new char[line.size()]);
            std::copy(line.begin(), line.end(), copies_.back().get());
            sizes_.push_back(line.size());
        }
    }
    std::string_view Strings(int i) const override {
        const auto at = static_cast<std::size_t>(i);
        return {copies_.at(at).get(), sizes_.at(at)};
    }

private:
    std::vector<std::unique_ptr<char[]>> copies_;
    std::vector<std::size_t> sizes_;
};

// Every search from every place in many small random texts, against a plain
// search over the text's characters with each line break as a character of
// its own. Few distinct bytes, so that matches, near misses, breaks and
// spaces come often; now and then long lines, so that a line holds several
// blocks of the scan. Each text is searched with its lines back to back in
// memory, with some of them moved away by edits, and with none adjacent.
TEST(SearchAgainstPlainScan, EveryPlaceInRandomTexts) {
    std::mt19937 random(2024);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const char alphabet[] = {'a', 'A', ' ', '\xB3', '\xA3', '-'};  // a A space ł Ł -
    const auto word = [&](int low, int high) {
        std::string s(static_cast<std::size_t>(pick(low, high)), ' ');
        for (char& c : s) c = alphabet[pick(0, 5)];
        return s;
    };
    for (int round = 0; round < 1000; ++round) {
        std::vector<std::string> lines(static_cast<std::size_t>(pick(1, 8)));
        const int longest = round % 4 == 0 ? 40 : 7;
        for (std::string& line : lines) line = word(0, longest);
        const std::string pattern = word(1, 5);
        const int count = static_cast<int>(lines.size());
        const palvero::MemoryEditingArea adjacent = AreaOf(lines);
        palvero::MemoryEditingArea edited = AreaOf(lines);
        for (int i = 0; i < count; ++i) {
            if (pick(0, 2) == 0) edited.ReplaceLines(i, 1, {lines[static_cast<std::size_t>(i)]});
        }
        const ScatteredLines scattered(lines);

        // The text as characters, a line break as '\n', each with its place.
        std::string text;
        std::vector<TextPosition> places;
        for (int i = 0; i < count; ++i) {
            const std::string& line = lines[static_cast<std::size_t>(i)];
            for (int c = 0; c <= static_cast<int>(line.size()); ++c) {
                places.push_back({i, c});
                if (c < static_cast<int>(line.size())) {
                    text += line[static_cast<std::size_t>(c)];
                } else if (i + 1 < count) {
                    text += '\n';
                }
            }
        }
        const auto fold = [](char c) {
            return palvero::FoldWindows1250Case(static_cast<unsigned char>(c));
        };
        std::vector<int> starts;
        for (std::size_t u = 0; u + pattern.size() <= text.size(); ++u) {
            bool matches = true;
            for (std::size_t k = 0; k < pattern.size() && matches; ++k) {
                matches =
                    text[u + k] == '\n' ? pattern[k] == ' ' : fold(text[u + k]) == fold(pattern[k]);
            }
            if (matches) starts.push_back(static_cast<int>(u));
        }
        const int m = static_cast<int>(pattern.size());
        for (int p = 0; p < static_cast<int>(places.size()); ++p) {
            for (SearchDirection direction : {Forward, Backward}) {
                std::optional<Found> expected;
                if (!starts.empty()) {
                    int start = -1;
                    bool wrapped = false;
                    if (direction == Forward) {
                        const auto it = std::lower_bound(starts.begin(), starts.end(), p);
                        wrapped = it == starts.end();
                        start = wrapped ? starts.front() : *it;
                    } else {
                        const auto it = std::upper_bound(starts.begin(), starts.end(), p - m);
                        wrapped = it == starts.begin();
                        start = wrapped ? starts.back() : *(it - 1);
                    }
                    expected = Found{places[static_cast<std::size_t>(start)],
                                     places[static_cast<std::size_t>(start + m)], wrapped};
                }
                const TextPosition from = places[static_cast<std::size_t>(p)];
                const auto where = [&] {
                    return "round " + std::to_string(round) + ", from " + std::to_string(p) +
                           (direction == Forward ? ", forward" : ", backward") + ", pattern '" +
                           pattern + "'";
                };
                ASSERT_EQ(Find(adjacent, pattern, from, direction), expected) << where();
                ASSERT_EQ(Find(edited, pattern, from, direction), expected)
                    << where() << ", edited";
                ASSERT_EQ(Find(scattered, pattern, from, direction), expected)
                    << where() << ", scattered";
            }
        }
    }
}

}  // namespace
