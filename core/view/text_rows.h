#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "text/line_change_observer.h"
#include "view/row_breaking.h"
#include "view/row_map.h"

namespace palvero {

class MemoryEditingArea;

// A place in the text: a line (the uncounted empty last one included) and a
// byte in it, 0 to the line's length.
struct TextPlace {
    int line = 0;
    int column = 0;
    friend auto operator<=>(const TextPlace&, const TextPlace&) = default;
};

// One row on the screen: bytes [start, end) of a line.
struct RowSpan {
    int line = 0;
    int rowInLine = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    // The line's last row; a place at `end` of an earlier row is shown at the
    // start of the next one.
    bool lastInLine = true;
};

// The rows of a line store at one view width: what a view paints and where
// its caret goes. Row counts live in a RowMap; a line wider than the view is
// broken when it is first shown (or reached), and its row starts are kept
// until an edit touches it, so the rows of a 10 MiB line are walked once, as
// far as the view has gone. A line up to kMeasuredLength bytes is counted
// whole when it is first shown; a longer one keeps its estimate until the
// view reaches its last estimated row.
class TextRows : public LineChangeObserver {
public:
    static constexpr std::size_t kMeasuredLength = std::size_t{1} << 16;

    explicit TextRows(const MemoryEditingArea& area);

    // All lines anew at `width` cells: what a new text, a new width or a new
    // wrap mode takes. One pass over the line lengths.
    void Reset(int width, RowWrap wrap);
    // Follows the line store's edits.
    void LinesChanged(const MemoryEditingArea& area, int first, int removed, int inserted) override;

    int Width() const { return map_.Width(); }
    RowWrap Wrap() const { return wrap_; }
    int LineCount() const { return map_.LineCount(); }
    // The scroll bar's rows. Showing a line may change it (a line measured).
    std::int64_t TotalRows() const { return map_.TotalRows(); }
    std::int64_t FirstRowOf(int line) const { return map_.FirstRowOf(line); }
    // A row's line and row in it by the counts alone, reading no text: what
    // holds while an edit is being told.
    RowMap::RowPlace PlaceOfRow(std::int64_t row) const { return map_.PlaceOfRow(row); }

    // The row shown at global row `row` (0 <= row < TotalRows()).
    RowSpan RowAt(std::int64_t row);
    // The row of line `line` holding `column`: a place at a row's end that
    // is also the next row's start is shown on the next row.
    RowSpan RowOfPlace(TextPlace place);
    std::int64_t GlobalRow(const RowSpan& span) const {
        return map_.FirstRowOf(span.line) + span.rowInLine;
    }

private:
    using Starts = std::vector<std::size_t>;
    // The row starts of a line, walked at least as far as `rowInLine` or the
    // row holding byte `column`, whichever comes first (-1 for no limit).
    const Starts& StartsOf(int line, int rowInLine, std::int64_t column);
    // Counts a short line's rows the first time it is shown.
    void MeasureIfShort(int line);
    RowSpan SpanOf(int line, int rowInLine, const Starts& starts, std::size_t length) const;

    struct Walked {
        Starts starts;
        bool complete = false;
    };

    const MemoryEditingArea& area_;
    RowMap map_;
    RowWrap wrap_ = RowWrap::AtSpacesOrAnywhere;
    // Row starts of the lines wider than the view that were shown, by line.
    std::map<int, Walked> walked_;
};

}  // namespace palvero
