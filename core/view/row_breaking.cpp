#include "view/row_breaking.h"

#include <algorithm>

namespace palvero {

std::size_t NextRowStart(std::string_view line, std::size_t rowStart, int width, RowWrap wrap) {
    const std::size_t cells = static_cast<std::size_t>(std::max(width, 1));
    const std::size_t end = line.size();
    std::size_t pos = rowStart;
    // Spaces that open the row (only the line's first row can have them)
    // are a row of their own when they are wider than the view; otherwise
    // the row takes the first character behind them whatever the width, and
    // a word too wide for what is left is broken behind it at the earliest.
    while (pos < end && line[pos] == ' ') ++pos;
    const std::size_t leadEnd = pos;
    if (leadEnd - rowStart > cells && leadEnd < end) return leadEnd;
    while (pos < end) {
        // Spaces join the row whatever its width; they are never the reason
        // to break.
        while (pos < end && line[pos] == ' ') ++pos;
        if (pos == end) break;
        // The next unit that must fit: a word, or one character when any
        // place is a break.
        std::size_t unitEnd = pos + 1;
        if (wrap == RowWrap::AtSpacesOrAnywhere) {
            // A word is read only until it is known not to fit, so a line of
            // one huge word costs a row's reading per row.
            const std::size_t limit = std::min(end, rowStart + cells + 1);
            while (unitEnd < limit && line[unitEnd] != ' ') ++unitEnd;
        }
        if (unitEnd - rowStart <= cells) {
            pos = unitEnd;
            continue;
        }
        if (pos > leadEnd) return pos;
        // A word wider than what the row has left fills it and goes on in
        // the next.
        std::size_t breakAt = std::max(rowStart + cells, leadEnd + 1);
        while (breakAt < end && line[breakAt] == ' ') ++breakAt;
        return breakAt;
    }
    return end;
}

int CountRows(std::string_view line, int width, RowWrap wrap) {
    int rows = 1;
    for (std::size_t start = NextRowStart(line, 0, width, wrap); start < line.size();
         start = NextRowStart(line, start, width, wrap)) {
        ++rows;
    }
    return rows;
}

}  // namespace palvero
