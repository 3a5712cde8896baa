#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/editing_area.h"
#include "text/huge_page_allocator.h"
#include "text/line_block.h"
#include "text/line_change_observer.h"

namespace palvero {

// The editing area held in memory: the page logic's model, and the line
// mirror that the window keeps in step with its widget.
class MemoryEditingArea : public EditingArea {
public:
    MemoryEditingArea();

    int Count() const override;
    std::string_view Strings(int i) const override;
    void Insert(int i, const std::string& s) override;
    void Delete(int i) override;
    void Clear() override;
    int SelStart() const override { return caret_; }
    void SetSelStart(int offset) override;
    int LineFromChar(int offset) const override;
    int LineIndex(int line) const override;
    int AllLinesCount() const override { return static_cast<int>(spans_.size()); }
    void ReplaceLines(int first, int count, LineBlock lines) override;
    void SetAllLines(LineBlock lines) override;
    int CheckedPrefix() const override { return checkedPrefix_; }
    void SetCheckedPrefix(int lines) override;
    int RepairedPrefix() const override { return repairedPrefix_; }
    void SetRepairedPrefix(int lines) override;

    // A copy of all lines, for the few who need them as strings.
    std::vector<std::string> AllLines() const;
    // A copy of all lines in one block, as another area takes them.
    LineBlock AllLinesBlock() const;
    // The whole text with CR LF line breaks.
    std::string Text() const;
    // Characters in the text, each line break counting two.
    int TextLength() const;
    // The line holding a position in which each line break counts one, as a
    // QTextDocument counts it.
    int LineFromSingleBreakPosition(int position) const;

    // Calls f(line) for all lines [first, first + count), which must exist:
    // the copies that read many lines at once skip the checks of Strings().
    template <typename F>
    void ForEachLine(int first, int count, F&& f) const {
        const auto begin = spans_.begin() + first;
        for (auto span = begin; span != begin + count; ++span) {
            f(std::string_view(bytes_.data() + span->offset, span->length));
        }
    }

    // Observers are told of every change to the lines from now on, in the
    // order they were added; each must outlive the area or be taken off
    // first, and none is added or removed while they are being told. Adding
    // one twice tells it once.
    void AddObserver(LineChangeObserver* observer);
    void RemoveObserver(LineChangeObserver* observer);
    // One observer place of its own (nullptr for none) beside the added ones:
    // setting it again replaces only what was set here, so the recovery
    // copy's place and the view's never take each other's.
    void SetObserver(LineChangeObserver* observer);

private:
    // Every edit starts here: lines [first, first + removed) are about to go.
    void Changing(int first, int removed) {
        for (LineChangeObserver* observer : observers_.added) {
            observer->LinesChanging(*this, first, removed);
        }
    }
    // Every edit ends here: lines [first, first + removed) of the old text
    // became lines [first, ...) of this one, `oldAll` lines before it.
    void Changed(int first, int removed, int oldAll) {
        if (observers_.added.empty()) return;
        const int inserted = AllLinesCount() - (oldAll - removed);
        for (LineChangeObserver* observer : observers_.added) {
            observer->LinesChanged(*this, first, removed, inserted);
        }
    }

    // Offset of the start of each line; valid for lines [0, validStarts_).
    void EnsureStarts(int upToLine) const;
    // Every edit calls this with the first line whose text or index changes.
    void Invalidate(int fromLine);

    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // The bytes of line i are bytes_[spans_[i].offset, + length). An edit
    // adds the new lines' bytes at the end; the old ones stay behind as
    // garbage until there is more of it than text.
    std::uint32_t Append(std::string_view bytes);
    void CollectGarbage();
    // Takes the block's bytes as they are: a whole new text is not copied.
    void Adopt(LineBlock&& lines);
    std::size_t LineLength(int i) const { return spans_[static_cast<std::size_t>(i)].length; }

    // Who is told of changes: those of this area, not of its copies. A copy
    // starts with none. A text assigned to an area someone observes would
    // reach them untold: refused as the bug it is, before anything is
    // copied (declared first, this is assigned first).
    struct Observers {
        std::vector<LineChangeObserver*> added;
        LineChangeObserver* ownPlace = nullptr;

        Observers() = default;
        Observers(const Observers&) {}
        Observers& operator=(const Observers&);
    };
    Observers observers_;
    LineBytes bytes_;
    std::vector<Span, HugePageAllocator<Span>> spans_;
    std::size_t garbage_ = 0;
    int caret_ = 0;
    mutable std::vector<int, HugePageAllocator<int>> starts_;
    mutable int validStarts_ = 0;
    int checkedPrefix_ = 0;
    int repairedPrefix_ = 0;
};

}  // namespace palvero
