#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace palvero {

// Whether a Windows-1250 byte is a letter of the code page (Polish letters
// and the other Central European ones; not the undefined bytes).
bool IsWindows1250Letter(unsigned char byte);

// A word of a line, by byte offsets into it.
struct SpellingWord {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const SpellingWord&) const = default;
};

// The words of one line of Windows-1250 bytes that spelling looks at: runs of
// letters, held together by the bytes of `innerChars` (the dictionary's word
// characters, e.g. an apostrophe or a hyphen) only where a letter or digit
// stands on both sides. A run holding a digit is a number or a code, not a
// word; a separator line ("---" at its start) holds no words. A line ends a
// word, so the halves of a word wrapped over two lines are two words.
std::vector<SpellingWord> FindSpellingWords(std::string_view line, std::string_view innerChars);

// The word that `column` lies in or just behind, as the caret or a click
// finds it; none when it touches no word.
const SpellingWord* WordAtColumn(const std::vector<SpellingWord>& words, std::size_t column);

}  // namespace palvero
