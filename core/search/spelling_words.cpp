/*
 * Splits a line of Windows-1250 bytes into the words to be spell-checked and finds the one at a
 * column. Offsets are bytes, which equal characters in this code page.
 */
#include "search/spelling_words.h"

#include "encoding/windows1250.h"

namespace palvero {
namespace {

bool IsDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

bool IsInner(unsigned char byte, std::string_view innerChars) {
    return innerChars.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

bool IsWindows1250Letter(unsigned char byte) {
    // Every letter of the code page lies in Latin-1 and Latin Extended-A/B,
    // apart from the two signs of multiplication and division there; the
    // micro sign counts as a letter as Unicode has it.
    const char16_t unit = Windows1250ToUnicode(byte);
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z')) return true;
    if (unit == 0x00B5) return true;
    return unit >= 0x00C0 && unit <= 0x024F && unit != 0x00D7 && unit != 0x00F7;
}

std::vector<SpellingWord> FindSpellingWords(std::string_view line, std::string_view innerChars) {
    std::vector<SpellingWord> words;
    if (line.substr(0, 3) == "---") return words;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(line[i]); };
    auto isCore = [&](std::size_t i) {
        return IsWindows1250Letter(byteAt(i)) || IsDigit(byteAt(i));
    };
    std::size_t i = 0;
    while (i < line.size()) {
        if (!isCore(i)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        bool hasDigit = false;
        while (i < line.size()) {
            if (isCore(i)) {
                hasDigit = hasDigit || IsDigit(byteAt(i));
                // An inner byte needs a letter or digit right behind it. With a hyphen as inner,
                // "well-known" is one word of length 10, but "a--b" gives two.
                ++i;
            } else if (IsInner(byteAt(i), innerChars) && i + 1 < line.size() && isCore(i + 1)) {
                ++i;
            } else {
                break;
            }
        }
        // One digit drops the whole run, joined parts included: "abc-1" gives no word.
        if (!hasDigit) words.push_back({start, i - start});
    }
    return words;
}

const SpellingWord* WordAtColumn(const std::vector<SpellingWord>& words, std::size_t column) {
    for (const SpellingWord& word : words) {
        // The end is inclusive, yet found words never compete, as at least one byte separates
        // them: for {0, 4} and {5, 3}, column 4 gives the first and 5 the second. The pointer
        // returned leads into `words`.
        if (column >= word.start && column <= word.start + word.length) return &word;
    }
    return nullptr;
}

}  // namespace palvero
