#include "text/edit_history.h"

#include <utility>

#include "text/memory_editing_area.h"

namespace palvero {
namespace {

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
    static_cast<void>(first);
    static_cast<void>(removed);
    if (reverting_ || open_.edits.empty()) return;
    open_.edits.back().inserted = inserted;
    if (depth_ == 0) {
        const Place caret = PlaceOf(area, area.SelStart());
        open_.after = {caret, caret};
        undo_.push_back(std::move(open_));
        open_ = {};
        redo_.clear();
    }
}

EditHistory::Step EditHistory::Revert(Step step) {
    Step back{step.before, step.after, {}};
    back.edits.reserve(step.edits.size());
    reverting_ = true;
    for (auto edit = step.edits.rbegin(); edit != step.edits.rend(); ++edit) {
        const int restored = static_cast<int>(edit->replaced.size());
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
    if (depth_ == 0)
        open_ = {};
    else
        open_.edits.clear();
}

}  // namespace palvero
