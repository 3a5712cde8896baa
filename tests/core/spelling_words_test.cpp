#include "search/spelling_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/text_recoder.h"

namespace {

using palvero::FindSpellingWords;
using palvero::SpellingWord;

// The words as strings, to compare with what a reader sees.
std::vector<std::string> Words(const std::string& line, std::string_view innerChars = "") {
    std::vector<std::string> words;
    for (const SpellingWord& word : FindSpellingWords(line, innerChars)) {
        words.push_back(line.substr(word.start, word.length));
    }
    return words;
}

TEST(SpellingWords, EveryPolishLetterBelongsToAWord) {
    // "Zażółć gęślą jaźń" and all eighteen Polish letters, in Windows-1250.
    const std::string zazolc = "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1";
    EXPECT_EQ(Words(zazolc),
              (std::vector<std::string>{"Za\xBF\xF3\xB3\xE6", "g\xEA\x9Cl\xB9", "ja\x9F\xF1"}));
    const std::string polish =
        "\xA5\xB9\xC6\xE6\xCA\xEA\xA3\xB3\xD1\xF1\xD3\xF3\x8C\x9C\x8F\x9F\xAF\xBF";
    EXPECT_EQ(Words(polish), std::vector<std::string>{polish});
}

TEST(SpellingWords, UndefinedBytesAndSignsSeparateWords) {
    // 0x81 0x83 0x88 0x90 0x98 are undefined in the code page; 0xD7 and 0xF7
    // are the multiplication and division signs; 0xA0 a no-break space; 0x96
    // a dash; 0xFF the dot above.
    for (const char separator : {'\x81', '\x83', '\x88', '\x90', '\x98', '\xD7', '\xF7', '\xA0',
                                 '\x96', '\xFF', ' ', '.', ','}) {
        const std::string line = std::string("ala") + separator + "kot";
        EXPECT_EQ(Words(line), (std::vector<std::string>{"ala", "kot"}))
            << "separator " << static_cast<int>(static_cast<unsigned char>(separator));
    }
}

TEST(SpellingWords, LettersOfTheCodePage) {
    int letters = 0;
    for (int b = 0; b < 256; ++b)
        letters += palvero::IsWindows1250Letter(static_cast<unsigned char>(b));
    // 52 ASCII letters, 61 in 0xC0-0xFF (64 less the two signs and the dot
    // above), 21 in 0x80-0xBF with the micro sign.
    EXPECT_EQ(letters, 52 + 61 + 21);
    EXPECT_FALSE(palvero::IsWindows1250Letter(0x81));
    EXPECT_TRUE(palvero::IsWindows1250Letter(0xB5));
}

TEST(SpellingWords, DigitsSeparatorsAndInnerCharacters) {
    struct Row {
        std::string line;
        std::string_view innerChars;
        std::vector<std::string> words;
    };
    const Row rows[] = {
        {"Tekst nr 00012", "", {"Tekst", "nr"}},
        {"A4 i B52 oraz 3D", "", {"i", "oraz"}},
        {"--------------------", "", {}},
        {"--- Tekst", "", {}},
        {"-- Tekst", "", {"Tekst"}},
        {"rock'n'roll", "", {"rock", "n", "roll"}},
        {"rock'n'roll", "'", {"rock'n'roll"}},
        {"biało-czerwony", "-", {"biało-czerwony"}},
        {"-ala- 'kot'", "-'", {"ala", "kot"}},
        {"ala--kot", "-", {"ala", "kot"}},
        {"ala-1", "-", {}},
        {"", "", {}},
    };
    for (const Row& row : rows) {
        // The row's text is typed in UTF-8 for reading; the line is Windows-1250.
        palvero::TextRecoder toWindows1250("UTF-8", "CP1250");
        const std::string line = *toWindows1250.Convert(row.line);
        std::vector<std::string> expected;
        for (const std::string& word : row.words) expected.push_back(*toWindows1250.Convert(word));
        EXPECT_EQ(Words(line, row.innerChars), expected) << row.line;
    }
}

TEST(SpellingWords, AWordBrokenByALineEndIsTwoWords) {
    // A line knows nothing of the next: each half is a word of its own line.
    EXPECT_EQ(Words("Wczoraj przysz"), (std::vector<std::string>{"Wczoraj", "przysz"}));
    EXPECT_EQ(Words("\xB3o do domu"), (std::vector<std::string>{"\xB3o", "do", "domu"}));
}

TEST(SpellingWords, WordAtTheCaret) {
    const auto words = FindSpellingWords("ala  kot", "");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(palvero::WordAtColumn(words, 0), &words[0]);
    EXPECT_EQ(palvero::WordAtColumn(words, 3), &words[0]);  // just behind it
    EXPECT_EQ(palvero::WordAtColumn(words, 4), nullptr);
    EXPECT_EQ(palvero::WordAtColumn(words, 8), &words[1]);
}

TEST(TextRecoder, PolishLettersReachEveryDictionaryEncoding) {
    const std::string windows1250 =
        "\xA5\xB9\xC6\xE6\xCA\xEA\xA3\xB3\xD1\xF1\xD3\xF3\x8C\x9C\x8F\x9F\xAF\xBF";
    const std::string iso88592 =
        "\xA1\xB1\xC6\xE6\xCA\xEA\xA3\xB3\xD1\xF1\xD3\xF3\xA6\xB6\xAC\xBC\xAF\xBF";
    const std::string utf8 = "ĄąĆćĘęŁłŃńÓóŚśŹźŻż";
    struct Row {
        std::string encoding;
        std::string bytes;
    };
    // Hunspell's own names for the encodings, as an .aff file's SET gives them.
    for (const Row& row :
         {Row{"ISO8859-2", iso88592}, Row{"UTF-8", utf8}, Row{"microsoft-cp1250", windows1250}}) {
        palvero::TextRecoder there("CP1250", row.encoding);
        palvero::TextRecoder back(row.encoding, "CP1250");
        ASSERT_TRUE(there.Valid() && back.Valid()) << row.encoding;
        EXPECT_EQ(there.Convert(windows1250), row.bytes) << row.encoding;
        EXPECT_EQ(back.Convert(row.bytes), windows1250) << row.encoding;
    }
}

TEST(TextRecoder, WhatTheTargetCannotHoldIsRefused) {
    palvero::TextRecoder toLatin2("CP1250", "ISO8859-2");
    EXPECT_EQ(toLatin2.Convert("\x80"), std::nullopt);     // the euro sign
    EXPECT_EQ(toLatin2.Convert("ala\x81"), std::nullopt);  // an undefined byte
    EXPECT_EQ(toLatin2.Convert("kot"), "kot");             // the handle is usable again
    palvero::TextRecoder fromUtf8("UTF-8", "CP1250");
    EXPECT_EQ(fromUtf8.Convert("\xC3"), std::nullopt);  // cut in the middle of a character
    EXPECT_EQ(fromUtf8.Convert("\xE2\x82\xAC"), "\x80");
    EXPECT_EQ(fromUtf8.Convert(std::string(100000, 'a')), std::string(100000, 'a'));
    EXPECT_FALSE(palvero::TextRecoder("CP1250", "no-such-encoding").Valid());
}

}  // namespace
