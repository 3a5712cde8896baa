/*
 * Sorts the bytes of one line into words, spaces and punctuation, and finds from an offset where
 * the neighbouring word stops lie or which run surrounds it. The four functions keep no state and
 * share only KindOf, scanning outwards from the offset. An offset past the line's end counts as
 * the end, and returned pairs are half-open, so equal ends mean nothing was found.
 */
#include "view/word_stops.h"

namespace palvero {

namespace {

enum class Kind { Word, Space, Punctuation };

Kind KindOf(char c) {
    // Where char is signed, 0xA0 would arrive as -96 and miss its case without the cast.
    switch (static_cast<unsigned char>(c)) {
        case ' ':
        case '\t':
        case 0xA0:  // no-break space
            return Kind::Space;
        case '.':
        case ',':
        case '?':
        case '!':
        case '@':
        case '#':
        case '$':
        case ':':
        case ';':
        case '-':
        case '<':
        case '>':
        case '[':
        case ']':
        case '(':
        case ')':
        case '{':
        case '}':
        case '=':
        case '/':
        case '+':
        case '%':
        case '&':
        case '^':
        case '*':
        case '\'':
        case '"':
        case '`':
        case '~':
        case '|':
        case '\\':
            return Kind::Punctuation;
        default:
            return Kind::Word;
    }
}

}  // namespace

std::size_t NextWordStop(std::string_view line, std::size_t pos) {
    const std::size_t end = line.size();
    if (pos >= end) return end;
    // On a space neither branch moves and only the last loop advances. In "ab, cd" the stops from
    // 0 are 2, 4 and 6.
    if (KindOf(line[pos]) == Kind::Punctuation) {
        while (pos < end && KindOf(line[pos]) == Kind::Punctuation) ++pos;
    } else {
        while (pos < end && KindOf(line[pos]) == Kind::Word) ++pos;
    }
    while (pos < end && KindOf(line[pos]) == Kind::Space) ++pos;
    return pos;
}

std::size_t PreviousWordStop(std::string_view line, std::size_t pos) {
    if (pos > line.size()) pos = line.size();
    while (pos > 0 && KindOf(line[pos - 1]) == Kind::Space) --pos;
    if (pos > 0 && KindOf(line[pos - 1]) == Kind::Punctuation) {
        while (pos > 0 && KindOf(line[pos - 1]) == Kind::Punctuation) --pos;
    } else {
        while (pos > 0 && KindOf(line[pos - 1]) == Kind::Word) --pos;
    }
    return pos;
}

std::pair<std::size_t, std::size_t> WordAround(std::string_view line, std::size_t pos) {
    if (line.empty()) return {0, 0};
    if (pos > line.size()) pos = line.size();
    std::size_t at = pos;
    if (pos > 0 && KindOf(line[pos - 1]) == Kind::Word) {
        at = pos - 1;
    } else if (pos == line.size()) {
        // The line isn't empty here, so pos is at least 1; reading line[pos] would run past the
        // end.
        at = pos - 1;
    }
    const Kind kind = KindOf(line[at]);
    std::size_t start = at;
    std::size_t end = at + 1;
    while (start > 0 && KindOf(line[start - 1]) == kind) --start;
    while (end < line.size() && KindOf(line[end]) == kind) ++end;
    return {start, end};
}

std::pair<std::size_t, std::size_t> WordUnitAt(std::string_view line, std::size_t pos) {
    if (pos > line.size()) pos = line.size();
    const auto kindAt = [&](std::size_t i) { return KindOf(line[i]); };
    // Needs `at` below line.size(), as it reads that byte first.
    const auto run = [&](std::size_t at) {
        const Kind kind = kindAt(at);
        std::size_t start = at;
        std::size_t end = at + 1;
        while (start > 0 && kindAt(start - 1) == kind) --start;
        while (end < line.size() && kindAt(end) == kind) ++end;
        return std::pair{start, end};
    };
    const bool before = pos > 0;
    const bool after = pos < line.size();
    // In "a--b" at 2 the hyphens win, giving {1, 3}; at 3 the word "b" gives {3, 4}.
    if (after && kindAt(pos) != Kind::Space) {
        // A word the place is in or starts; punctuation behind it, whatever
        // is in front.
        if (kindAt(pos) == Kind::Punctuation || !before || kindAt(pos - 1) != Kind::Word) {
            const auto [start, end] = run(pos);
            return {kindAt(pos) == Kind::Punctuation ? start : pos, end};
        }
        return run(pos);
    }
    if (!before) return {pos, pos};
    if (kindAt(pos - 1) == Kind::Space) {
        // Among spaces: the word in front of them, none at the line's start
        // or end.
        if (!after) return {pos, pos};
        // In "ab  cd" at 3, back drops to 2 and the result is {0, 2}, without the spaces.
        std::size_t back = pos;
        while (back > 0 && kindAt(back - 1) == Kind::Space) --back;
        if (back == 0) return {0, 0};
        return {run(back - 1).first, back};
    }
    if (kindAt(pos - 1) == Kind::Punctuation && !after) return {pos, pos};
    // Here pos ends a run, with a space or the line's end behind it: "ab cd" at 2 gives {0, 2}.
    return {run(pos - 1).first, pos};
}

}  // namespace palvero
