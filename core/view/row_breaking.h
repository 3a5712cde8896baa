#pragma once

#include <cstddef>
#include <string_view>

namespace palvero {

// How rows break when a line is wider than the view. Every Windows-1250
// byte is one character and one cell of the monospaced font, so widths are
// counted in bytes.
enum class RowWrap {
    // At spaces; a word longer than the row is broken anywhere.
    AtSpacesOrAnywhere,
    // Anywhere: the mode for texts holding a line too long for the other.
    Anywhere,
};

// The start of the row that follows the row starting at `rowStart` (a row
// start of `line`, 0 being the first) in a view `width` cells wide, or
// line.size() when that row is the line's last. Spaces never begin a row
// after the first: they hang past the edge behind the row they follow and
// still take their cells from it. Reads only as far as that row reaches, so
// the rows of a very long line can be walked from its start, screen by
// screen, without reading the rest of it.
std::size_t NextRowStart(std::string_view line, std::size_t rowStart, int width, RowWrap wrap);

// The number of rows of a whole line (an empty line is one row). Linear in
// the line's length.
int CountRows(std::string_view line, int width, RowWrap wrap);

}  // namespace palvero
