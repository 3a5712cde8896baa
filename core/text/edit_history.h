#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "text/line_block.h"
#include "text/line_change_observer.h"

namespace palvero {

class MemoryEditingArea;

// The operator's undo and redo over a line store, kept as steps of
// line-range edits: each edit holds the lines it replaced and how many
// lines took their place, nothing else. A step that rewrites a million
// lines costs a copy of the lines it replaced and no more, and taking a
// step back copies only the lines it puts back over. The history follows
// the area as one of its observers, so every edit is recorded, whoever
// makes it: edits between BeginStep and EndStep make one step, any other
// edit a step of its own.
class EditHistory : public LineChangeObserver {
public:
    // A place as line and byte column, the uncounted empty last line
    // included.
    struct Place {
        int line = 0;
        int column = 0;
        friend auto operator<=>(const Place&, const Place&) = default;
    };
    struct Selection {
        Place anchor;
        Place caret;
        friend bool operator==(const Selection&, const Selection&) = default;
    };

    // Records the edits of `area` from now on, until destroyed; the area
    // must outlive the history.
    explicit EditHistory(MemoryEditingArea& area);
    ~EditHistory() override;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // The edits until the matching EndStep are one step, shown with
    // `before` when undone and with `after` when redone. A step begun inside
    // a step is part of the outer one. A step that changed nothing is no
    // step, and leaves what could be redone as it was.
    void BeginStep(const Selection& before);
    void EndStep(const Selection& after);

    bool CanUndo() const { return !undo_.empty() && depth_ == 0; }
    bool CanRedo() const { return !redo_.empty() && depth_ == 0; }
    std::size_t UndoSteps() const { return undo_.size(); }
    std::size_t RedoSteps() const { return redo_.size(); }
    // The bytes of the lines all steps hold, to show what the history costs.
    std::size_t HeldBytes() const;
    // Takes back the last step, or does again the last step taken back, and
    // gives the selection to show; nothing while a step is open or when
    // there is no step to take. The area's caret ends where the edit left it.
    std::optional<Selection> Undo();
    std::optional<Selection> Redo();
    // A new text: nothing before it can be undone or redone.
    void Forget();
    // Runs the edits that put a new text in, unrecorded (a whole text is not
    // copied for a step no one can take), then forgets everything before.
    template <typename Edits>
    void RunUnrecorded(Edits&& edits) {
        const bool wasReverting = reverting_;
        reverting_ = true;
        edits();
        reverting_ = wasReverting;
        Forget();
    }

    void LinesChanging(const MemoryEditingArea& area, int first, int removed) override;
    void LinesChanged(const MemoryEditingArea& area, int first, int removed, int inserted) override;

private:
    // Lines [first, first + inserted) took the place of `replaced`. An edit
    // of one line by one line (a key) keeps only what changed in it: line
    // `first` now holds `head` bytes, new ones, then `tail` bytes, and the
    // old line held the same head and tail around replaced[0]. A key in a
    // 10 MiB line then holds a byte or two, not the line.
    struct Edit {
        int first = 0;
        int inserted = 0;
        LineBlock replaced;
        bool inLine = false;
        std::size_t head = 0;
        std::size_t tail = 0;
    };
    // The edit of a line by a line in `area` kept as its changed middle only.
    static void KeepMiddleOnly(Edit& edit, std::string_view now);
    struct Step {
        Selection before;
        Selection after;
        // In the order they were made.
        std::vector<Edit> edits;
    };
    // Undoes the step's edits, last first, and gives the step that does
    // them again (the same selections, the edits that undo the undoing).
    Step Revert(Step step);
    static Place PlaceOf(const MemoryEditingArea& area, int offset);

    MemoryEditingArea& area_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    // The step being recorded: opened by BeginStep, or by an edit made
    // outside any step.
    Step open_;
    int depth_ = 0;
    // Set while the history's own edits, or unrecorded ones, are made.
    bool reverting_ = false;
};

}  // namespace palvero
