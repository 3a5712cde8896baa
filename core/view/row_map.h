#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "text/line_change_observer.h"

namespace palvero {

// The rows of every line of a text at one view width, kept so that a view
// can go from a row to its line and back in logarithmic time over millions
// of lines, and follow every edit without a pass over the whole text.
//
// A line is counted by its length alone until it is measured: a line no
// longer than the width is one row, exactly; a longer one is counted as
// ceil(length / width) rows, an estimate, until the view breaks its rows and
// tells the map with Measure(). The estimate is exact for a line without
// spaces, so rows shift only where a measured line differs from it; opening
// a text costs one pass over the line lengths, no row breaking.
//
// Lines are kept in chunks of a few hundred with their row sums, and a
// Fenwick tree over the chunks' line counts and row sums finds a chunk; a
// look-up costs O(log chunks + chunk size), an edit of k lines O(k + chunk
// size), plus O(chunks) when the chunks themselves change. The tree is our
// own: it is a few dozen lines, and Debian packages no library of one.
class RowMap : public LineChangeObserver {
public:
    // The length of line i of the new lines.
    using LineLength = std::function<std::size_t(int)>;

    struct RowPlace {
        int line;
        int rowInLine;
    };

    RowMap();

    // All lines anew at a view `width` cells wide: `count` lines measured by
    // length only. Also what a change of width or of wrap mode takes.
    void Reset(int width, int count, const LineLength& lengthOf);

    // Lines [first, first + removed) are replaced by `inserted` lines, each
    // counted by its length.
    void ReplaceLines(int first, int removed, int inserted, const LineLength& lengthOf);

    // Follows the line store: the changed lines are read for their lengths.
    void LinesChanged(const MemoryEditingArea& area, int first, int removed, int inserted) override;

    // The view broke line `line` into `rows` rows (at least 1).
    void Measure(int line, int rows);

    int Width() const { return width_; }
    int LineCount() const;
    // The rows of all lines, the scroll bar's range.
    std::int64_t TotalRows() const;
    // The rows of one line, measured or estimated.
    int RowsOf(int line) const;
    bool IsMeasured(int line) const;
    // The first global row of a line; LineCount() gives TotalRows().
    std::int64_t FirstRowOf(int line) const;
    // The line holding a global row, 0 <= row < TotalRows().
    RowPlace PlaceOfRow(std::int64_t row) const;

private:
    // A row count with its top bit set while it is an estimate.
    using Count = std::uint32_t;
    static constexpr Count kEstimate = Count{1} << 31;

    struct Chunk {
        std::vector<Count> counts;
        std::int64_t rows = 0;
    };

    // Prefix sums over the chunks, 1-based inside.
    class Fenwick {
    public:
        void Build(const std::vector<std::int64_t>& values);
        void Add(std::size_t index, std::int64_t delta);
        std::int64_t Prefix(std::size_t count) const;
        // The most leading values whose sum is <= target, with that sum.
        std::size_t Fit(std::int64_t target, std::int64_t& sum) const;
        std::int64_t Total() const { return total_; }

    private:
        std::vector<std::int64_t> tree_{0};
        std::int64_t total_ = 0;
        std::size_t highBit_ = 0;
    };

    Count CountFor(std::size_t length) const;
    // The chunk holding line `line` (or the end) and the line's place in it.
    std::size_t ChunkOf(int line, int& offset) const;
    void Rebuild();

    int width_ = 1;
    std::vector<Chunk> chunks_;
    Fenwick lines_;
    Fenwick rows_;
};

}  // namespace palvero
