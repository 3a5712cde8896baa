#include "view/text_rows.h"

#include <algorithm>
#include <iterator>

#include "text/memory_editing_area.h"

namespace palvero {

namespace {

// Row starts kept for this many lines at most; a view shows far fewer.
constexpr std::size_t kWalkedLines = 4096;

}  // namespace

TextRows::TextRows(const MemoryEditingArea& area) : area_(area) {
    Reset(1, RowWrap::AtSpacesOrAnywhere);
}

void TextRows::Reset(int width, RowWrap wrap) {
    wrap_ = wrap;
    walked_.clear();
    map_.Reset(width, area_.AllLinesCount(), [this](int i) { return area_.Strings(i).size(); });
}

void TextRows::LinesChanged(const MemoryEditingArea& area, int first, int removed, int inserted) {
    map_.LinesChanged(area, first, removed, inserted);
    // The walked rows of the replaced lines go; those of the lines behind
    // them move with their lines.
    std::map<int, Walked> kept;
    for (auto& [line, walked] : walked_) {
        if (line < first) {
            kept.emplace_hint(kept.end(), line, std::move(walked));
        } else if (line >= first + removed) {
            kept.emplace_hint(kept.end(), line + inserted - removed, std::move(walked));
        }
    }
    walked_ = std::move(kept);
}

const TextRows::Starts& TextRows::StartsOf(int line, int rowInLine, std::int64_t column) {
    auto found = walked_.find(line);
    if (found == walked_.end()) {
        if (walked_.size() >= kWalkedLines) walked_.clear();
        found = walked_.emplace(line, Walked{{0}, false}).first;
    }
    Walked& walked = found->second;
    const std::string_view text = area_.Strings(line);
    while (!walked.complete) {
        // The end of the wanted row must be known too.
        if (rowInLine >= 0 && static_cast<int>(walked.starts.size()) > rowInLine + 1) break;
        if (column >= 0 && walked.starts.back() > static_cast<std::size_t>(column)) break;
        const std::size_t next = NextRowStart(text, walked.starts.back(), Width(), wrap_);
        if (next >= text.size()) {
            walked.complete = true;
        } else {
            walked.starts.push_back(next);
        }
    }
    if (walked.complete && !map_.IsMeasured(line)) {
        map_.Measure(line, static_cast<int>(walked.starts.size()));
    }
    return walked.starts;
}

void TextRows::MeasureIfShort(int line) {
    if (!map_.IsMeasured(line) && area_.Strings(line).size() <= kMeasuredLength) {
        StartsOf(line, -1, -1);
    }
}

RowSpan TextRows::SpanOf(int line, int rowInLine, const Starts& starts, std::size_t length) const {
    const auto row = static_cast<std::size_t>(rowInLine);
    RowSpan span;
    span.line = line;
    span.rowInLine = rowInLine;
    span.start = starts[row];
    span.lastInLine = row + 1 >= starts.size();
    span.end = span.lastInLine ? length : starts[row + 1];
    return span;
}

RowSpan TextRows::RowAt(std::int64_t row) {
    for (;;) {
        const RowMap::RowPlace place = map_.PlaceOfRow(row);
        const std::size_t length = area_.Strings(place.line).size();
        if (length <= static_cast<std::size_t>(Width())) {
            return {place.line, 0, 0, length, true};
        }
        if (!map_.IsMeasured(place.line)) {
            // Measuring may move the row onto another line: look again.
            MeasureIfShort(place.line);
            // The last estimated row of a long line is where the estimate
            // may be wrong either way: the whole line is broken to know.
            if (place.rowInLine + 1 >= map_.RowsOf(place.line)) StartsOf(place.line, -1, -1);
            if (map_.IsMeasured(place.line)) continue;
        }
        const Starts& starts = StartsOf(place.line, place.rowInLine, -1);
        if (static_cast<std::size_t>(place.rowInLine) >= starts.size()) continue;
        return SpanOf(place.line, place.rowInLine, starts, length);
    }
}

RowSpan TextRows::RowOfPlace(TextPlace place) {
    const std::size_t length = area_.Strings(place.line).size();
    if (length <= static_cast<std::size_t>(Width())) return {place.line, 0, 0, length, true};
    MeasureIfShort(place.line);
    const Starts* starts = &StartsOf(place.line, -1, place.column);
    auto after =
        std::upper_bound(starts->begin(), starts->end(), static_cast<std::size_t>(place.column));
    int rowInLine = static_cast<int>(std::distance(starts->begin(), after)) - 1;
    if (!map_.IsMeasured(place.line) && rowInLine + 1 >= map_.RowsOf(place.line)) {
        // As in RowAt: the estimate is not trusted at its last row.
        starts = &StartsOf(place.line, -1, -1);
    }
    return SpanOf(place.line, rowInLine, *starts, length);
}

}  // namespace palvero
