/*
 * Checks two things with tables of byte strings: which input counts as UTF-8 beyond ASCII, and
 * what UTF-8 text becomes in Windows-1250. Each row goes through one function, and its label is
 * streamed into the expectations, so a failure names the row. Malformed input appears only in the
 * first table; the second holds well-formed text.
 */
#include "encoding/utf8_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Which files are asked about: valid UTF-8 with something beyond ASCII,
// nothing else.
TEST(Utf8Conversion, RecognisesUtf8BeyondAscii) {
    // Several malformed rows start with the valid letter C5 82, so the answer false has to come
    // from the bad bytes behind it and not from a lack of anything beyond ASCII.
    const struct {
        const char* what;
        std::string bytes;
        bool asked;
    } rows[] = {
        {"Polish letters", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85\r\n",
         true},
        {"a byte-order mark only", "\xEF\xBB\xBFTekst\r\n", true},
        {"a character beyond the BMP", "a\xF0\x9F\x98\x80", true},
        {"plain ASCII", "   Tekst nr 00012\r\n", false},
        {"empty", "", false},
        {"Windows-1250 Polish letters", "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9", false},
        {"a sequence cut off at the end", "\xC5\x82\xC5", false},
        {"an overlong slash", "\xC5\x82\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a lone continuation byte", "\xC5\x82\x82", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(palvero::IsUtf8BeyondAscii(row.bytes), row.asked) << row.what;
    }
}

TEST(Utf8Conversion, ConvertsAndCountsWhatTheCodePageLacks) {
    const struct {
        const char* what;
        std::string utf8;
        std::string windows1250;
        // Counts characters, not bytes: three two-byte letters give 3, one four-byte character
        // gives 1, and a dropped leading byte-order mark gives 0.
        std::size_t replaced;
    } rows[] = {
        {"Polish letters and line ends",
         "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\nG\xC4\x98\xC5\x9AL\xC4\x84\n",
         "Za\xBF\xF3\xB3\xE6\r\nG\xCA\x8CL\xA5\n", 0},
        {"the euro sign, dashes and quotes", "\xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9E",
         "\x80 \x96 \x84", 0},
        {"Cyrillic and Greek", "\xD0\xB4\xD0\xB0 \xCE\xB1", "?? ?", 3},
        {"a character beyond the BMP is one '?'",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b", 1},
        {"a byte-order mark at the start is dropped", "\xEF\xBB\xBF\xC5\x82", "\xB3", 0},
        {"a byte-order mark further on is a character", "\xC5\x82\xEF\xBB\xBF", "\xB3?", 1},
    };
    for (const auto& row : rows) {
        const palvero::Windows1250Conversion out = palvero::Utf8ToWindows1250(row.utf8);
        EXPECT_EQ(out.bytes, row.windows1250) << row.what;
        EXPECT_EQ(out.replaced, row.replaced) << row.what;
    }
}

}  // namespace
