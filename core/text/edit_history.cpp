/*
 * The area reports an edit in two calls: LinesChanging copies the lines about to go while they can
 * still be read, then LinesChanged fills in how many took their place and, outside BeginStep and
 * EndStep, closes the step. Undo and Redo both hand a step to Revert, which plays it backwards and
 * builds the opposite step for the other stack. While it does so, reverting_ keeps its own
 * ReplaceLines calls from being recorded.
 */
#include "text/edit_history.h"

#include <algorithm>
#include <string>
#include <utility>

#include "text/memory_editing_area.h"

namespace palvero {
namespace {

// Walks the lines twice: the first pass adds up their bytes, so that the block can reserve its
// space before the second fills it.
LineBlock CopyLines(const MemoryEditingArea& area, int first, int count) {
    std::size_t bytes = 0;
    area.ForEachLine(first, count, [&bytes](std::string_view line) { bytes += line.size(); });
    LineBlock lines;
    lines.reserve(static_cast<std::size_t>(count), bytes);
    area.ForEachLine(first, count, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

}  // namespace

EditHistory::EditHistory(MemoryEditingArea& area) : area_(area) {
    area_.AddObserver(this);
}

EditHistory::~EditHistory() {
    area_.RemoveObserver(this);
}

void EditHistory::BeginStep(const Selection& before) {
    if (depth_++ > 0) return;
    open_ = Step{before, before, {}};
}

void EditHistory::EndStep(const Selection& after) {
    if (depth_ == 0 || --depth_ > 0) return;
    if (open_.edits.empty()) return;
    open_.after = after;
    undo_.push_back(std::move(open_));
    open_ = {};
    // The steps in redo_ name lines of the text as it stood before this step, so they no longer
    // fit.
    redo_.clear();
}

EditHistory::Place EditHistory::PlaceOf(const MemoryEditingArea& area, int offset) {
    const int line = area.LineFromChar(offset);
    return {line, offset - area.LineIndex(line)};
}

void EditHistory::LinesChanging(const MemoryEditingArea& area, int first, int removed) {
    if (reverting_) return;
    if (depth_ == 0) {
        // An edit of its own: shown with the area's caret around it.
        const Place caret = PlaceOf(area, area.SelStart());
        open_ = Step{{caret, caret}, {caret, caret}, {}};
    }
    open_.edits.push_back({first, 0, CopyLines(area, first, removed)});
}

void EditHistory::LinesChanged(const MemoryEditingArea& area, int first, int removed,
                               int inserted) {
    if (reverting_ || open_.edits.empty()) return;
    Edit& edit = open_.edits.back();
    edit.inserted = inserted;
    if (removed == 1 && inserted == 1) KeepMiddleOnly(edit, area.Strings(first));
    if (depth_ == 0) {
        const Place caret = PlaceOf(area, area.SelStart());
        open_.after = {caret, caret};
        undo_.push_back(std::move(open_));
        open_ = {};
        redo_.clear();
    }
}

void EditHistory::KeepMiddleOnly(Edit& edit, std::string_view now) {
    const std::string_view old = edit.replaced[0];
    const std::size_t shorter = std::min(old.size(), now.size());
    std::size_t head = 0;
    while (head < shorter && old[head] == now[head]) ++head;
    std::size_t tail = 0;
    // The tail may not reach into the head, or repeated bytes would count twice: "aa" turned into
    // "aaa" gives head 2 and tail 0, so the old middle is empty and the new one is "a".
    while (tail < shorter - head && old[old.size() - 1 - tail] == now[now.size() - 1 - tail]) {
        ++tail;
    }
    edit.replaced = LineBlock{old.substr(head, old.size() - head - tail)};
    edit.inLine = true;
    edit.head = head;
    edit.tail = tail;
}

EditHistory::Step EditHistory::Revert(Step step) {
    Step back{step.before, step.after, {}};
    back.edits.reserve(step.edits.size());
    reverting_ = true;
    // The line numbers of an edit hold for the text right after it, so later edits must go first.
    // The edits land in `back` in the order made here, and reverting `back` runs them in the
    // original order.
    for (auto edit = step.edits.rbegin(); edit != step.edits.rend(); ++edit) {
        if (edit->inLine) {
            // The line again with its old middle; the new middle is kept
            // for doing it again.
            const std::string_view now = area_.Strings(edit->first);
            const std::size_t middle = now.size() - edit->head - edit->tail;
            // Built as a string of its own, because `now` is a view that lasts only until
            // ReplaceLines.
            std::string line(now.substr(0, edit->head));
            line += edit->replaced[0];
            line += now.substr(edit->head + middle);
            Edit again{edit->first, 1,          LineBlock{now.substr(edit->head, middle)},
                       true,        edit->head, edit->tail};
            back.edits.push_back(std::move(again));
            area_.ReplaceLines(edit->first, 1, LineBlock{line});
            continue;
        }
        const int restored = static_cast<int>(edit->replaced.size());
        // Copied before ReplaceLines overwrites them. An edit that put 3 lines in place of 1
        // becomes one that holds those 3 and counts 1 inserted.
        back.edits.push_back(
            {edit->first, restored, CopyLines(area_, edit->first, edit->inserted)});
        area_.ReplaceLines(edit->first, edit->inserted, std::move(edit->replaced));
    }
    reverting_ = false;
    return back;
}

std::optional<EditHistory::Selection> EditHistory::Undo() {
    if (!CanUndo()) return std::nullopt;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(Revert(std::move(step)));
    return redo_.back().before;
}

std::optional<EditHistory::Selection> EditHistory::Redo() {
    if (!CanRedo()) return std::nullopt;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(Revert(std::move(step)));
    return undo_.back().after;
}

std::size_t EditHistory::HeldBytes() const {
    std::size_t bytes = 0;
    for (const auto* steps : {&undo_, &redo_}) {
        for (const Step& step : *steps) {
            for (const Edit& edit : step.edits) bytes += edit.replaced.ByteCount();
        }
    }
    return bytes;
}

void EditHistory::Forget() {
    undo_.clear();
    redo_.clear();
    // Inside an open step its depth and `before` stay, so the edits still to come are recorded and
    // EndStep finds its match.
    if (depth_ == 0)
        open_ = {};
    else
        open_.edits.clear();
}

}  // namespace palvero
