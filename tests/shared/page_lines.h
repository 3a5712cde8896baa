#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "text/editing_area.h"

// Texts for the page editor's tests written as lists of lines (all lines of
// the area: a final "" is the uncounted line behind a final line break), and
// carets as line and column, which read better than offsets.
namespace page_lines {

using Lines = std::vector<std::string>;

inline const std::string S(20, '-');  // the separator line

// "l0", "l1", ... as page filler.
inline Lines Numbered(int n, const std::string& prefix = "l", int from = 0) {
    Lines lines;
    for (int i = from; i < from + n; ++i) lines.push_back(prefix + std::to_string(i));
    return lines;
}

inline Lines Cat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct Caret {
    int line;
    int column;
    friend bool operator==(const Caret&, const Caret&) = default;
    friend void PrintTo(const Caret& c, std::ostream* os) {
        *os << "line " << c.line << ", column " << c.column;
    }
};

inline int OffsetOf(const palvero::EditingArea& area, Caret caret) {
    return area.LineIndex(caret.line) + caret.column;
}

inline Caret CaretOf(const palvero::EditingArea& area) {
    const int line = area.LineFromChar(area.SelStart());
    return {line, area.SelStart() - area.LineIndex(line)};
}

}  // namespace page_lines
