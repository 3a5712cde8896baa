#include "text/text_fingerprint.h"

#include <gtest/gtest.h>

#include "formats/page_text_file.h"
#include "text/memory_editing_area.h"

namespace {

using Lines = std::vector<std::string>;

// The fingerprint stands for the text's bytes: lines joined by CR LF.
TEST(TextFingerprint, FollowsTheJoinedBytes) {
    struct Row {
        Lines a, b;
        bool same;
    };
    const Row rows[] = {
        {{}, {""}, true},                     // both the empty text
        {{"ab", "c"}, {"ab", "c"}, true},     // equal texts
        {{"a", "b"}, {"a\r\nb"}, true},       // the same bytes however split
        {{"ab", "c"}, {"a", "bc"}, false},    // a line break moved
        {{"abc"}, {"ab", "c"}, false},        // a line break added
        {{"a"}, {"a", ""}, false},            // a final line break
        {{"a", "b"}, {"a", "b", ""}, false},  // only the final break differs
        {{"\xb3\xf3"}, {"\xb3\xf2"}, false},  // one Windows-1250 byte
        {{"ab"}, {"ba"}, false},              // same bytes, other order
        {{std::string("a\0b", 3)}, {"a"}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(palvero::FingerprintOf(row.a) == palvero::FingerprintOf(row.b), row.same)
            << ::testing::PrintToString(row.a) << " vs " << ::testing::PrintToString(row.b);
    }
}

// A new area holds one empty line with no bytes behind it at all: it is
// the empty text, as a text emptied is.
TEST(TextFingerprint, ANewAreaIsTheEmptyText) {
    const palvero::MemoryEditingArea fresh;
    palvero::MemoryEditingArea emptied;
    emptied.SetAllLines({"ala", "ma"});
    emptied.Clear();
    EXPECT_EQ(palvero::FingerprintOf(fresh), palvero::FingerprintOf(Lines{""}));
    EXPECT_EQ(palvero::FingerprintOf(fresh), palvero::FingerprintOf(emptied));
}

TEST(TextFingerprint, LengthIsTheEditingAreasTextLength) {
    palvero::MemoryEditingArea area;
    area.SetAllLines({"Zażółć", "", "gęślą jaźń", ""});
    const palvero::TextFingerprint fingerprint = palvero::FingerprintOf(area.AllLines());
    EXPECT_EQ(fingerprint.length, area.Text().size());
    EXPECT_EQ(fingerprint, palvero::FingerprintOf({area.Text()}));
}

// A single byte changed anywhere in a long text, and a text edited and then
// edited back, are told apart and recognised again.
TEST(TextFingerprint, OneByteInALongText) {
    Lines lines(200000, "Ala ma kota a kot ma");
    const palvero::TextFingerprint original = palvero::FingerprintOf(lines);
    for (std::size_t line : {std::size_t{0}, lines.size() / 2, lines.size() - 1}) {
        lines[line][7] = 'K';
        EXPECT_NE(palvero::FingerprintOf(lines), original) << "line " << line;
        lines[line][7] = 'k';
        EXPECT_EQ(palvero::FingerprintOf(lines), original) << "line " << line;
    }
}

// Saving works the fingerprint out from the bytes it writes; that must give
// what the whole text gives: the text at separator positions, which the file
// leaves out, a final line break or none, a last line at a separator
// position, and lines split across pieces or longer than one.
TEST(TextFingerprint, BuiltWhileWritingThePageFile) {
    Lines laidOut;
    for (int i = 0; i < 30; ++i) laidOut.push_back(i % 9 == 8 ? "xx" : "line " + std::to_string(i));
    Lines endsAtSeparator(laidOut.begin(), laidOut.begin() + 27);
    Lines acrossPieces;
    for (int i = 0; i < 120000; ++i) acrossPieces.push_back(std::string(i % 23, 'a' + i % 26));
    Lines longLine = laidOut;
    longLine[4] = std::string((1 << 20) + 5, 'z');
    for (const Lines& lines : {laidOut, endsAtSeparator, acrossPieces, longLine, Lines{}}) {
        for (const bool finalBreak : {false, true}) {
            palvero::MemoryEditingArea area;
            area.SetAllLines(lines);
            if (finalBreak) area.Add("");
            palvero::TextFingerprint fingerprint;
            ASSERT_TRUE(palvero::WritePageTextFile(
                area, [](std::string_view) { return true; }, &fingerprint));
            EXPECT_EQ(fingerprint, palvero::FingerprintOf(area.AllLines()))
                << lines.size() << " lines, final break " << finalBreak;
        }
    }
    // A new area, never given a text: its one line has no bytes at all.
    const palvero::MemoryEditingArea fresh;
    std::string written;
    palvero::TextFingerprint fingerprint;
    ASSERT_TRUE(palvero::WritePageTextFile(
        fresh,
        [&written](std::string_view piece) {
            written += piece;
            return true;
        },
        &fingerprint));
    EXPECT_EQ(fingerprint, palvero::FingerprintOf(fresh.AllLines()));
    palvero::MemoryEditingArea emptied;
    emptied.SetAllLines({"ala"});
    emptied.Clear();
    std::string writtenEmptied;
    ASSERT_TRUE(palvero::WritePageTextFile(emptied, [&writtenEmptied](std::string_view piece) {
        writtenEmptied += piece;
        return true;
    }));
    EXPECT_EQ(written, writtenEmptied);
}

}  // namespace
