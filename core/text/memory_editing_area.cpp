/*
 * Edits a text through a table of spans, one per line, that point into a single byte buffer, so a
 * change rewrites table entries and leaves the other lines' bytes where they are. Insert, Delete,
 * ReplaceLines and Adopt share one order: Changing while the old lines can still be read, then the
 * spans, Invalidate, the caret, and Changed last. Character positions come from starts_, a cache
 * that EnsureStarts extends on demand and Invalidate cuts back. The table holds at least one span,
 * which Count, TextLength and the position lookups rely on.
 */
#include "text/memory_editing_area.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "error.h"

namespace palvero {
namespace {

[[noreturn]] void ThrowIndexError(int i) {
    throw Error("List index out of bounds (" + std::to_string(i) + ")");
}

// Room for a text to grow once it is put in: without it the first line the
// operator adds to a long text moves every line to new memory, a pause of
// a tenth of a second at a million lines in the middle of typing.
std::size_t WithRoomToGrow(std::size_t size) {
    // 1000 gives 1000 + 125 + 64 = 1189; the constant gives room even to an empty text.
    return size + size / 8 + 64;
}

// Every edit adds its lines' bytes at the end of the buffer: a small text
// with an eighth to spare moved to new memory every dozen keys.
std::size_t BytesWithRoomForEdits(std::size_t size) {
    return WithRoomToGrow(size) + 4096;
}

}  // namespace

// One empty span: an empty text is one empty line, which Count() reports as 0.
MemoryEditingArea::MemoryEditingArea() : spans_(1) {}

int MemoryEditingArea::Count() const {
    const int all = static_cast<int>(spans_.size());
    // An empty last line only shows that the text ends with a line break, so it is not counted:
    // "ab" CR LF has two spans and a count of 1.
    return spans_.back().length == 0 ? all - 1 : all;
}

std::string_view MemoryEditingArea::Strings(int i) const {
    // Checked against all spans, not Count(), so the uncounted last line can be read too. The view
    // points into bytes_, so it must not be kept across an edit.
    if (i < 0 || i >= static_cast<int>(spans_.size())) ThrowIndexError(i);
    const Span span = spans_[static_cast<std::size_t>(i)];
    return std::string_view(bytes_.data() + span.offset, span.length);
}

std::vector<std::string> MemoryEditingArea::AllLines() const {
    std::vector<std::string> lines;
    lines.reserve(spans_.size());
    for (int i = 0; i < AllLinesCount(); ++i) lines.emplace_back(Strings(i));
    return lines;
}

LineBlock MemoryEditingArea::AllLinesBlock() const {
    LineBlock lines;
    // Replaced and deleted bytes are left out of the estimate, as only bytes that spans point at
    // are copied.
    const std::size_t live = bytes_.size() - garbage_;
    lines.reserve(spans_.size(), live + live / 8 + 64);
    for (int i = 0; i < AllLinesCount(); ++i) lines.push_back(Strings(i));
    return lines;
}

std::uint32_t MemoryEditingArea::Append(std::string_view bytes) {
    // Collecting comes first because it can shrink the buffer: the size limit, the returned offset
    // and the need to grow are all worked out from the size it leaves. It also moves the bytes, so
    // the argument must not be a view into this area.
    if (bytes_.size() + bytes.size() > bytes_.capacity()) CollectGarbage();
    if (bytes_.size() + bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw Error("Text exceeds memo capacity");
    }
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    if (bytes_.size() + bytes.size() > bytes_.capacity()) {
        bytes_.reserve(BytesWithRoomForEdits(bytes_.size() + bytes.size()));
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return offset;
}

void MemoryEditingArea::CollectGarbage() {
    // Only when the buffer is full anyway, and worth it: the copy then costs
    // no more than the growth it saves.
    if (garbage_ < bytes_.size() / 2) return;
    // Lines are copied in table order and only their offsets change, so line starts, caret and
    // prefixes stay valid and Invalidate is not needed.
    LineBytes kept;
    kept.reserve(BytesWithRoomForEdits(bytes_.size() - garbage_));
    for (Span& span : spans_) {
        const auto offset = static_cast<std::uint32_t>(kept.size());
        kept.insert(kept.end(), bytes_.begin() + span.offset,
                    bytes_.begin() + span.offset + span.length);
        span.offset = offset;
    }
    bytes_.swap(kept);
    garbage_ = 0;
}

MemoryEditingArea::Observers& MemoryEditingArea::Observers::operator=(const Observers&) {
    if (!added.empty()) throw std::logic_error("a text assigned to an observed area");
    return *this;
}

void MemoryEditingArea::AddObserver(LineChangeObserver* observer) {
    if (observer == nullptr) return;
    if (std::find(observers_.added.begin(), observers_.added.end(), observer) ==
        observers_.added.end()) {
        observers_.added.push_back(observer);
    }
}

void MemoryEditingArea::RemoveObserver(LineChangeObserver* observer) {
    std::erase(observers_.added, observer);
}

void MemoryEditingArea::SetObserver(LineChangeObserver* observer) {
    // nullptr passes through the steps below without effect: it is never in the list, and
    // AddObserver ignores it.
    if (observers_.ownPlace == observer) return;
    RemoveObserver(observers_.ownPlace);
    observers_.ownPlace = observer;
    AddObserver(observer);
}

void MemoryEditingArea::Adopt(LineBlock&& lines) {
    const int oldAll = AllLinesCount();
    Changing(0, oldAll);
    bytes_ = std::move(lines.bytes_);
    if (bytes_.capacity() < bytes_.size() + 64) bytes_.reserve(WithRoomToGrow(bytes_.size()));
    garbage_ = 0;
    spans_.clear();
    if (spans_.capacity() < lines.size() + 64) spans_.reserve(WithRoomToGrow(lines.size()));
    std::uint32_t begin = 0;
    // Only bytes_ was moved out of the block, so its ends can still be read. Ends 2, 2, 5 become
    // spans {0, 2}, {2, 0}, {2, 3}.
    for (const std::uint32_t end : lines.ends_) {
        spans_.push_back({begin, end - begin});
        begin = end;
    }
    if (spans_.empty()) spans_.emplace_back();
    Invalidate(0);
    caret_ = 0;
    Changed(0, oldAll, oldAll);
}

void MemoryEditingArea::Insert(int i, const std::string& s) {
    // i may equal Count(). If the text ends with a line break, that puts the new line before the
    // empty last one; otherwise it takes the branch that appends a span.
    if (i < 0 || i > Count()) ThrowIndexError(i);
    Changing(i, 0);
    const Span span{Append(s), static_cast<std::uint32_t>(s.size())};
    if (i < static_cast<int>(spans_.size())) {
        spans_.insert(spans_.begin() + i, span);
        Invalidate(i);
        caret_ = LineIndex(i + 1);
    } else {
        // Behind a last line that has no line break: a break, then s.
        spans_.push_back(span);
        Invalidate(i);
        caret_ = TextLength();
    }
    // One span was added on either path, so the old count is the present one less 1, and Changed
    // works out one inserted line.
    Changed(i, 0, AllLinesCount() - 1);
}

void MemoryEditingArea::Delete(int i) {
    if (i < 0 || i >= Count()) ThrowIndexError(i);
    Changing(i, 1);
    const int start = LineIndex(i);
    const int oldAll = AllLinesCount();
    // Must be read before the span is erased or emptied, as the length is lost then.
    garbage_ += LineLength(i);
    if (i + 1 < oldAll) {
        spans_.erase(spans_.begin() + i);
    } else {
        // No line break follows: only the characters go.
        spans_[static_cast<std::size_t>(i)].length = 0;
    }
    Invalidate(i);
    caret_ = start;
    // An erased line is reported as 0 inserted; a last line that was only emptied still exists and
    // is reported as 1.
    Changed(i, 1, oldAll);
}

void MemoryEditingArea::Clear() {
    SetAllLines({});
}

void MemoryEditingArea::SetSelStart(int offset) {
    offset = std::clamp(offset, 0, TextLength());
    const int line = LineFromChar(offset);
    // A line break takes two positions, and the caret may not stand inside it. With "ab" and "cd",
    // offset 3 falls between CR and LF and is pulled back to 2.
    const int end = LineIndex(line) + static_cast<int>(LineLength(line));
    caret_ = std::min(offset, end);
}

int MemoryEditingArea::LineFromChar(int offset) const {
    const int all = static_cast<int>(spans_.size());
    EnsureStarts(all);
    // Finds the first line starting after offset; the one before it holds the offset. A negative
    // offset gives -1, which is raised to 0.
    auto it = std::upper_bound(starts_.begin(), starts_.begin() + all, offset);
    const int line = static_cast<int>(std::distance(starts_.begin(), it)) - 1;
    return std::max(line, 0);
}

int MemoryEditingArea::LineIndex(int line) const {
    if (line < 0 || line >= static_cast<int>(spans_.size())) return -1;
    EnsureStarts(line + 1);
    return starts_[static_cast<std::size_t>(line)];
}

int MemoryEditingArea::LineFromSingleBreakPosition(int position) const {
    // Line k starts at single-break position starts_[k] - k, which grows with k.
    const int all = static_cast<int>(spans_.size());
    EnsureStarts(all);
    int low = 0;
    int high = all - 1;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (starts_[static_cast<std::size_t>(mid)] - mid <= position) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

void MemoryEditingArea::ReplaceLines(int first, int count, LineBlock lines) {
    const int all = static_cast<int>(spans_.size());
    // The range may include the uncounted last line. A count of 0 inserts before first, and an
    // empty block only removes.
    if (first < 0 || count < 0 || first + count > all) ThrowIndexError(first + count);
    if (first == 0 && count == all && !lines.empty()) {
        // A whole new text (a repair that changed its first line): take the
        // block as it is.
        Adopt(std::move(lines));
        return;
    }
    Changing(first, count);
    for (int i = first; i < first + count; ++i) garbage_ += LineLength(i);
    const std::uint32_t base = lines.empty() ? 0 : Append({lines.bytes_.data(), lines.ByteCount()});
    const auto begin = spans_.begin() + first;
    // Spans both sides have are overwritten in place; only the difference is erased or inserted,
    // so replacing lines one for one shifts no later span.
    const int common = std::min(count, static_cast<int>(lines.size()));
    std::uint32_t start = 0;
    for (int i = 0; i < common; ++i) {
        // The block's ends count from its own first byte, so base moves them: with base 100, ends
        // 3 and 5 give {100, 3} and {103, 2}.
        const std::uint32_t end = lines.ends_[static_cast<std::size_t>(i)];
        begin[i] = {base + start, end - start};
        start = end;
    }
    if (count > common) {
        spans_.erase(begin + common, begin + count);
    } else {
        const std::size_t extra = lines.size() - static_cast<std::size_t>(common);
        // Inserting may move the table, so the loop goes on from the returned iterator and begin
        // is not used again.
        auto span = spans_.insert(begin + common, extra, Span{});
        for (std::size_t i = static_cast<std::size_t>(common); i < lines.size(); ++i, ++span) {
            const std::uint32_t end = lines.ends_[i];
            *span = {base + start, end - start};
            start = end;
        }
    }
    if (spans_.empty()) spans_.emplace_back();
    Invalidate(first);
    // When the tail of the text was removed, first lies just past the last line, so the caret goes
    // to the start of that line instead.
    caret_ = LineIndex(std::min(first, static_cast<int>(spans_.size()) - 1));
    Changed(first, count, all);
}

void MemoryEditingArea::SetAllLines(LineBlock lines) {
    Adopt(std::move(lines));
}

std::string MemoryEditingArea::Text() const {
    std::string text;
    text.reserve(static_cast<std::size_t>(TextLength()));
    for (int i = 0; i < AllLinesCount(); ++i) {
        if (i > 0) text += "\r\n";
        text += Strings(i);
    }
    return text;
}

int MemoryEditingArea::TextLength() const {
    const int last = static_cast<int>(spans_.size()) - 1;
    return LineIndex(last) + static_cast<int>(LineLength(last));
}

void MemoryEditingArea::EnsureStarts(int upToLine) const {
    if (validStarts_ >= upToLine) return;
    // Reserved with room to spare, so that a line added later does not move the whole table.
    if (starts_.capacity() < spans_.size()) starts_.reserve(WithRoomToGrow(spans_.size()));
    starts_.resize(spans_.size());
    int i = validStarts_;
    if (i == 0) {
        starts_[0] = 0;
        i = 1;
    }
    for (; i < upToLine; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The 2 is the CR LF after the previous line: lengths 2 and 3 give starts 0, 4 and 9.
        starts_[at] = starts_[at - 1] + static_cast<int>(spans_[at - 1].length) + 2;
    }
    validStarts_ = upToLine;
}

void MemoryEditingArea::SetCheckedPrefix(int lines) {
    // Limited to Count(), so the uncounted last line is never part of the prefix; Invalidate
    // lowers it again when an edit reaches into it.
    checkedPrefix_ = std::clamp(lines, 0, Count());
}

void MemoryEditingArea::SetRepairedPrefix(int lines) {
    repairedPrefix_ = std::clamp(lines, 0, Count());
}

void MemoryEditingArea::Invalidate(int fromLine) {
    checkedPrefix_ = std::min(checkedPrefix_, std::max(fromLine, 0));
    repairedPrefix_ = std::min(repairedPrefix_, std::max(fromLine, 0));
    // Lines before fromLine keep their starts, so an edit near the end of a long text costs little
    // to follow, while one at the top makes the next lookup add up the lines again.
    validStarts_ = std::min(validStarts_, std::max(fromLine, 0));
    validStarts_ = std::min(validStarts_, static_cast<int>(spans_.size()));
}

}  // namespace palvero
