/*
 * Checks the Windows-1250 mapping in both directions for single code units, then the encoding of a
 * whole UTF-16 string.
 */
#include "encoding/windows1250.h"

#include <gtest/gtest.h>

namespace {

TEST(Windows1250, EveryByteRoundTrips) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) {
        const char16_t unit = palvero::Windows1250ToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(palvero::UnicodeToWindows1250(unit), b) << "byte " << b;
    }
}

TEST(Windows1250, PolishLettersAndSpecialBytes) {
    struct Row {
        unsigned char byte;
        char16_t unit;
    };
    const Row rows[] = {{0xB3, u'ł'},      {0xA3, u'Ł'},     {0xB9, u'ą'}, {0xA5, u'Ą'},
                        {0x9C, u'ś'},      {0x8C, u'Ś'},     {0xBF, u'ż'}, {0x9F, u'ź'},
                        {0xEA, u'ę'},      {0xF1, u'ń'},     {0x80, u'€'}, {0xA0, u'\u00A0'},
                        {0x81, u'\u0081'}, {0x98, u'\u0098'}};
    for (const Row& row : rows) {
        EXPECT_EQ(palvero::Windows1250ToUnicode(row.byte), row.unit);
        EXPECT_EQ(palvero::UnicodeToWindows1250(row.unit), row.byte);
    }
    EXPECT_EQ(palvero::UnicodeToWindows1250(u'ą' + 1000), '?');
    EXPECT_FALSE(palvero::IsWindows1250(u'\u20AD'));
}

TEST(Windows1250, SurrogatePairBecomesOneQuestionMark) {
    // Five units give four bytes: the pair D83D DE00 becomes one '?', and the lone D800 at the end
    // another.
    const char16_t text[] = {u'a', 0xD83D, 0xDE00, u'b', 0xD800};
    EXPECT_EQ(palvero::EncodeWindows1250(text, 5), "a?b?");
}

}  // namespace
