#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace palvero {

class EditingArea;

// A place in the text: a line (of all lines, the uncounted empty last one
// included) and a byte column in it, from 0 to the line's length. The column
// equal to the length is the place in front of the line break.
struct TextPosition {
    int line = 0;
    int column = 0;
    auto operator<=>(const TextPosition&) const = default;
};

enum class SearchDirection { Forward, Backward };

// A match of a search: where it starts and where it ends (behind its last
// character), as positions and as caret offsets (a line break counting two,
// as EditingArea::LineIndex counts), so that the window selects
// [startOffset, endOffset). `wrapped` says that the search went past the end
// of the text and on from its start (forward), or past the start and on from
// its end (backward), to find it.
struct TextMatch {
    TextPosition start;
    TextPosition end;
    int startOffset = 0;
    int endOffset = 0;
    bool wrapped = false;
    bool operator==(const TextMatch&) const = default;
};

// Finds `pattern`, Windows-1250 bytes, in the lines of the area.
//
// What matches:
// - Letter case is ignored as FoldWindows1250Case folds it: ASCII, Polish and
//   every other letter of the code page ("\xA3\xD3\x44\x8F", ŁÓDŹ, finds
//   "\xB3\xF3\x64\x9F", łódź). Any other byte matches only itself.
// - A space in the pattern matches a space or a line break of the text: the
//   layout drops the space where it wraps a line, so "ma kota" is found where
//   one line ends with "ma" and the next starts with "kota". A line break
//   matches nothing but a space. One character of the pattern matches one
//   character of the text, so "ma  kota" (two spaces) finds "ma" at the end
//   of a line and " kota" on the next, and "ma kota" does not find a line
//   ending "ma " followed by "kota".
// - A match may run over any number of lines, separator lines included:
//   they are text like any other ("---" finds them).
// - An empty pattern finds nothing.
//
// Where it looks, from `from`:
// - Forward: the match that starts first at or after `from`. When none
//   does, the first match of the text, `wrapped` set.
// - Backward: the match that ends last at or before `from`. When none does,
//   the last match of the text, `wrapped` set.
// Every match counts, wherever the caret is, so the result is empty only
// when the text holds no match at all.
//
// How the find bar drives it: "next" searches forward from the end of the
// current match (the selection), "previous" backward from its start; with
// nothing selected both search from the caret. Next again and again then
// visits the matches in the order of the text, each behind the one before
// (a match overlapping the current one is passed over, as "aa" in "aaaa"
// gives columns 0 and 2), wraps once past the last, and previous walks the
// same matches back. Typing into the bar searches forward from the start of
// the current match, so the match stays in place while it still fits.
//
// The lines are read where the area keeps them (string_view), never copied,
// and lines that lie back to back in memory are scanned as one string. A
// search that finds nothing reads the text once (the line it starts from,
// and a few lines more backward, twice).
std::optional<TextMatch> FindText(const EditingArea& area, std::string_view pattern,
                                  TextPosition from, SearchDirection direction);

// The same from a caret offset (a line break counting two). An offset
// inside a line break stands for the end of its line; offsets outside the
// text are clamped to it.
std::optional<TextMatch> FindTextFromOffset(const EditingArea& area, std::string_view pattern,
                                            int offset, SearchDirection direction);

// A caret offset as a position, and back. A position outside the text is
// clamped to it first.
TextPosition PositionOfOffset(const EditingArea& area, int offset);
int OffsetOfPosition(const EditingArea& area, TextPosition position);

}  // namespace palvero
