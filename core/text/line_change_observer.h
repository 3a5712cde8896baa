#pragma once

namespace palvero {

class MemoryEditingArea;

// Told after every change to a MemoryEditingArea's lines, so that a copy of
// them can follow the edits without reading the whole text again.
class LineChangeObserver {
public:
    virtual ~LineChangeObserver() = default;
    // Told just before a change: all lines [first, first + removed) of `area`
    // are about to be replaced, and can still be read, as can the caret.
    // Most observers need only the change itself.
    virtual void LinesChanging(const MemoryEditingArea& area, int first, int removed) {
        static_cast<void>(area);
        static_cast<void>(first);
        static_cast<void>(removed);
    }
    // All lines [first, first + removed) of the text before the change are
    // now all lines [first, first + inserted) of `area` ("all lines" as the
    // editing area counts them, the empty last one included). The caret is
    // already where the edit left it.
    virtual void LinesChanged(const MemoryEditingArea& area, int first, int removed,
                              int inserted) = 0;
};

}  // namespace palvero
