/*
 * Turns row numbers into lines and back by keeping one row count per line in chunks, with two sum
 * trees on top, one over the chunks' line counts and one over their row sums. A look-up descends a
 * tree to a chunk and then scans its counts. An edit rebuilds the touched chunks from their old
 * counts and the new lines' lengths, and Measure() later swaps an estimate for the real count.
 * Counts, chunk sums and trees must change together, since look-ups read all three.
 */
#include "view/row_map.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "text/memory_editing_area.h"

namespace palvero {

namespace {

// Lines a chunk holds after a split; a chunk grows to twice that before it
// is split again.
constexpr std::size_t kChunkLines = 512;

// The largest power of two not above n, so 6 gives 4. For 0 it gives 0, which keeps Fit() from
// taking a step in an empty tree.
std::size_t HighBit(std::size_t n) {
    std::size_t bit = 1;
    while (bit * 2 <= n) bit *= 2;
    return n == 0 ? 0 : bit;
}

}  // namespace

void RowMap::Fenwick::Build(const std::vector<std::int64_t>& values) {
    tree_.assign(values.size() + 1, 0);
    total_ = 0;
    for (std::size_t i = 1; i <= values.size(); ++i) {
        tree_[i] += values[i - 1];
        total_ += values[i - 1];
        // i & (~i + 1) is the lowest set bit of i. Node i is complete when the loop reaches it, so
        // handing its sum to its parent once (6 to 8) builds the tree in linear time.
        const std::size_t parent = i + (i & (~i + 1));
        if (parent < tree_.size()) tree_[parent] += tree_[i];
    }
    highBit_ = HighBit(values.size());
}

void RowMap::Fenwick::Add(std::size_t index, std::int64_t delta) {
    total_ += delta;
    for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

std::int64_t RowMap::Fenwick::Prefix(std::size_t count) const {
    std::int64_t sum = 0;
    // Dropping the lowest set bit jumps to the range just before: for a count of 6, node 6 holds
    // values 5 and 6, node 4 the first four.
    for (std::size_t i = count; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
}

std::size_t RowMap::Fenwick::Fit(std::int64_t target, std::int64_t& sum) const {
    std::size_t pos = 0;
    sum = 0;
    for (std::size_t step = highBit_; step > 0; step /= 2) {
        if (pos + step < tree_.size() && sum + tree_[pos + step] <= target) {
            pos += step;
            sum += tree_[pos];
        }
    }
    return pos;
}

RowMap::RowMap() {
    Rebuild();
}

RowMap::Count RowMap::CountFor(std::size_t length) const {
    const std::size_t width = static_cast<std::size_t>(width_);
    if (length <= width) return 1;
    // Rounded up and marked as an estimate: length 200 at width 80 gives 279 / 80 = 3 rows.
    return static_cast<Count>((length + width - 1) / width) | kEstimate;
}

void RowMap::Reset(int width, int count, const LineLength& lengthOf) {
    width_ = std::max(width, 1);
    chunks_.clear();
    for (int i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(i) % kChunkLines == 0) chunks_.emplace_back();
        Chunk& chunk = chunks_.back();
        const Count c = CountFor(lengthOf(i));
        chunk.counts.push_back(c);
        chunk.rows += c & ~kEstimate;
    }
    Rebuild();
}

void RowMap::Rebuild() {
    std::vector<std::int64_t> lines, rows;
    lines.reserve(chunks_.size());
    rows.reserve(chunks_.size());
    for (const Chunk& chunk : chunks_) {
        lines.push_back(static_cast<std::int64_t>(chunk.counts.size()));
        rows.push_back(chunk.rows);
    }
    lines_.Build(lines);
    rows_.Build(rows);
}

int RowMap::LineCount() const {
    return static_cast<int>(lines_.Total());
}

std::int64_t RowMap::TotalRows() const {
    return rows_.Total();
}

std::size_t RowMap::ChunkOf(int line, int& offset) const {
    std::int64_t before = 0;
    std::size_t chunk = lines_.Fit(line, before);
    // The end of the text belongs to the last chunk.
    if (chunk == chunks_.size() && chunk > 0) {
        --chunk;
        before -= static_cast<std::int64_t>(chunks_[chunk].counts.size());
    }
    // For the end of the text this is the last chunk's size, one past its last line, which is
    // where ReplaceLines() appends.
    offset = static_cast<int>(line - before);
    return chunk;
}

void RowMap::ReplaceLines(int first, int removed, int inserted, const LineLength& lengthOf) {
    assert(first >= 0 && removed >= 0 && inserted >= 0 && first + removed <= LineCount());
    // An empty map gets a chunk the tree does not know yet.
    const bool newChunk = chunks_.empty();
    if (newChunk) chunks_.emplace_back();
    int offset = 0;
    const std::size_t firstChunk = ChunkOf(first, offset);

    // The touched chunks' lines, the replaced ones taken out and the new ones
    // put in, are chunked again in their place.
    std::size_t lastChunk = firstChunk;
    std::size_t toSkip = static_cast<std::size_t>(offset) + static_cast<std::size_t>(removed);
    // The comparison is strict, so a removal ending exactly at a chunk's end leaves the next chunk
    // alone. With chunks of 512, offset 500 and 20 removed, 520 becomes 8 lines to skip in the
    // following chunk.
    while (toSkip > chunks_[lastChunk].counts.size() && lastChunk + 1 < chunks_.size()) {
        toSkip -= chunks_[lastChunk].counts.size();
        ++lastChunk;
    }
    std::vector<Count> merged;
    merged.reserve(static_cast<std::size_t>(offset) + static_cast<std::size_t>(inserted) +
                   chunks_[lastChunk].counts.size() - toSkip);
    const std::vector<Count>& head = chunks_[firstChunk].counts;
    merged.insert(merged.end(), head.begin(), head.begin() + offset);
    for (int i = 0; i < inserted; ++i) merged.push_back(CountFor(lengthOf(i)));
    const std::vector<Count>& tail = chunks_[lastChunk].counts;
    merged.insert(merged.end(), tail.begin() + static_cast<std::ptrdiff_t>(toSkip), tail.end());

    std::vector<Chunk> replacement;
    // Up to 1024 lines stay one chunk; 1025 become 512, 512 and 1. When no line is left the step
    // is 0, but the loop does not run and the chunk simply disappears, so no empty chunk is
    // stored.
    const std::size_t perChunk = merged.size() <= 2 * kChunkLines ? merged.size() : kChunkLines;
    for (std::size_t i = 0; i < merged.size(); i += perChunk) {
        Chunk chunk;
        const std::size_t end = std::min(merged.size(), i + perChunk);
        chunk.counts.assign(merged.begin() + static_cast<std::ptrdiff_t>(i),
                            merged.begin() + static_cast<std::ptrdiff_t>(end));
        for (Count c : chunk.counts) chunk.rows += c & ~kEstimate;
        replacement.push_back(std::move(chunk));
    }

    if (!newChunk && lastChunk == firstChunk && replacement.size() == 1) {
        // The common edit: one chunk changed in place, the tree updated by
        // the differences.
        Chunk& chunk = chunks_[firstChunk];
        // Both differences need the old chunk, so the trees are updated before it is overwritten.
        lines_.Add(firstChunk, static_cast<std::int64_t>(replacement[0].counts.size()) -
                                   static_cast<std::int64_t>(chunk.counts.size()));
        rows_.Add(firstChunk, replacement[0].rows - chunk.rows);
        chunk = std::move(replacement[0]);
        return;
    }
    const auto at = chunks_.begin() + static_cast<std::ptrdiff_t>(firstChunk);
    chunks_.erase(at, chunks_.begin() + static_cast<std::ptrdiff_t>(lastChunk) + 1);
    // The position is computed again because the erase invalidated `at`.
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(firstChunk),
                   std::make_move_iterator(replacement.begin()),
                   std::make_move_iterator(replacement.end()));
    Rebuild();
}

void RowMap::LinesChanged(const MemoryEditingArea& area, int first, int removed, int inserted) {
    // The area must already hold the new lines, as their lengths are read at first + i.
    ReplaceLines(first, removed, inserted, [&](int i) { return area.Strings(first + i).size(); });
}

void RowMap::Measure(int line, int rows) {
    assert(rows >= 1);
    int offset = 0;
    const std::size_t chunk = ChunkOf(line, offset);
    Count& count = chunks_[chunk].counts[static_cast<std::size_t>(offset)];
    const std::int64_t delta = static_cast<std::int64_t>(rows) - (count & ~kEstimate);
    // Storing the plain number clears the estimate bit, which is what IsMeasured() looks at.
    count = static_cast<Count>(rows);
    chunks_[chunk].rows += delta;
    rows_.Add(chunk, delta);
}

int RowMap::RowsOf(int line) const {
    int offset = 0;
    const std::size_t chunk = ChunkOf(line, offset);
    return static_cast<int>(chunks_[chunk].counts[static_cast<std::size_t>(offset)] & ~kEstimate);
}

bool RowMap::IsMeasured(int line) const {
    int offset = 0;
    const std::size_t chunk = ChunkOf(line, offset);
    return (chunks_[chunk].counts[static_cast<std::size_t>(offset)] & kEstimate) == 0;
}

std::int64_t RowMap::FirstRowOf(int line) const {
    if (line >= LineCount()) return TotalRows();
    int offset = 0;
    const std::size_t chunk = ChunkOf(line, offset);
    std::int64_t row = rows_.Prefix(chunk);
    const std::vector<Count>& counts = chunks_[chunk].counts;
    for (int i = 0; i < offset; ++i) row += counts[static_cast<std::size_t>(i)] & ~kEstimate;
    return row;
}

RowMap::RowPlace RowMap::PlaceOfRow(std::int64_t row) const {
    assert(row >= 0 && row < TotalRows());
    std::int64_t before = 0;
    const std::size_t chunk = rows_.Fit(row, before);
    std::int64_t left = row - before;
    int line = static_cast<int>(lines_.Prefix(chunk));
    for (Count c : chunks_[chunk].counts) {
        const std::int64_t rows = c & ~kEstimate;
        if (left < rows) break;
        left -= rows;
        ++line;
    }
    return {line, static_cast<int>(left)};
}

}  // namespace palvero
