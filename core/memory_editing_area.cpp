#include "memory_editing_area.h"

#include <algorithm>
#include <iterator>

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
    return size + size / 8 + 64;
}

}  // namespace

MemoryEditingArea::MemoryEditingArea() : lines_(1) {}

int MemoryEditingArea::Count() const {
    const int all = static_cast<int>(lines_.size());
    return lines_.back().empty() ? all - 1 : all;
}

const std::string& MemoryEditingArea::Strings(int i) const {
    if (i < 0 || i >= static_cast<int>(lines_.size())) ThrowIndexError(i);
    return lines_[i];
}

void MemoryEditingArea::Insert(int i, const std::string& s) {
    if (i < 0 || i > Count()) ThrowIndexError(i);
    if (i < static_cast<int>(lines_.size())) {
        lines_.insert(lines_.begin() + i, s);
        Invalidate(i);
        caret_ = LineIndex(i + 1);
    } else {
        // Behind a last line that has no line break: a break, then s.
        lines_.push_back(s);
        Invalidate(i);
        caret_ = TextLength();
    }
}

void MemoryEditingArea::Delete(int i) {
    if (i < 0 || i >= Count()) ThrowIndexError(i);
    const int start = LineIndex(i);
    if (i + 1 < static_cast<int>(lines_.size())) {
        lines_.erase(lines_.begin() + i);
    } else {
        // No line break follows: only the characters go.
        lines_[i].clear();
    }
    Invalidate(i);
    caret_ = start;
}

void MemoryEditingArea::Clear() {
    SetAllLines({});
}

void MemoryEditingArea::SetSelStart(int offset) {
    offset = std::clamp(offset, 0, TextLength());
    const int line = LineFromChar(offset);
    const int end = LineIndex(line) + static_cast<int>(lines_[line].size());
    caret_ = std::min(offset, end);
}

int MemoryEditingArea::LineFromChar(int offset) const {
    const int all = static_cast<int>(lines_.size());
    EnsureStarts(all);
    auto it = std::upper_bound(starts_.begin(), starts_.begin() + all, offset);
    const int line = static_cast<int>(std::distance(starts_.begin(), it)) - 1;
    return std::max(line, 0);
}

int MemoryEditingArea::LineIndex(int line) const {
    if (line < 0 || line >= static_cast<int>(lines_.size())) return -1;
    EnsureStarts(line + 1);
    return starts_[line];
}

int MemoryEditingArea::LineFromSingleBreakPosition(int position) const {
    // Line k starts at single-break position starts_[k] - k, which grows with k.
    const int all = static_cast<int>(lines_.size());
    EnsureStarts(all);
    int low = 0;
    int high = all - 1;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (starts_[mid] - mid <= position) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

void MemoryEditingArea::ReplaceLines(int first, int count, std::vector<std::string> lines) {
    const int all = static_cast<int>(lines_.size());
    if (first < 0 || count < 0 || first + count > all) ThrowIndexError(first + count);
    if (first == 0 && count == all && !lines.empty()) {
        // A whole new text (a repair that changed its first line): take the
        // vector as it is; the old lines go when `lines` does.
        lines_.swap(lines);
        Invalidate(0);
        caret_ = 0;
        return;
    }
    auto begin = lines_.begin() + first;
    const int common = std::min(count, static_cast<int>(lines.size()));
    std::move(lines.begin(), lines.begin() + common, begin);
    if (count > common) {
        lines_.erase(begin + common, begin + count);
    } else {
        lines_.insert(begin + common, std::make_move_iterator(lines.begin() + common),
                      std::make_move_iterator(lines.end()));
    }
    if (lines_.empty()) lines_.emplace_back();
    Invalidate(first);
    caret_ = LineIndex(std::min(first, static_cast<int>(lines_.size()) - 1));
}

void MemoryEditingArea::SetAllLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    if (lines_.empty()) lines_.emplace_back();
    if (lines_.capacity() < lines_.size() + 64) lines_.reserve(WithRoomToGrow(lines_.size()));
    Invalidate(0);
    caret_ = 0;
}

std::string MemoryEditingArea::Text() const {
    std::string text;
    text.reserve(static_cast<std::size_t>(TextLength()));
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines_[i];
    }
    return text;
}

int MemoryEditingArea::TextLength() const {
    const int last = static_cast<int>(lines_.size()) - 1;
    return LineIndex(last) + static_cast<int>(lines_[last].size());
}

void MemoryEditingArea::EnsureStarts(int upToLine) const {
    if (validStarts_ >= upToLine) return;
    if (starts_.capacity() < lines_.size()) starts_.reserve(WithRoomToGrow(lines_.size()));
    starts_.resize(lines_.size());
    int i = validStarts_;
    if (i == 0) {
        starts_[0] = 0;
        i = 1;
    }
    for (; i < upToLine; ++i) {
        starts_[i] = starts_[i - 1] + static_cast<int>(lines_[i - 1].size()) + 2;
    }
    validStarts_ = upToLine;
}

void MemoryEditingArea::SetCheckedPrefix(int lines) {
    checkedPrefix_ = std::clamp(lines, 0, Count());
}

void MemoryEditingArea::SetRepairedPrefix(int lines) {
    repairedPrefix_ = std::clamp(lines, 0, Count());
}

void MemoryEditingArea::Invalidate(int fromLine) {
    checkedPrefix_ = std::min(checkedPrefix_, std::max(fromLine, 0));
    repairedPrefix_ = std::min(repairedPrefix_, std::max(fromLine, 0));
    validStarts_ = std::min(validStarts_, std::max(fromLine, 0));
    validStarts_ = std::min(validStarts_, static_cast<int>(lines_.size()));
}

}  // namespace palvero
