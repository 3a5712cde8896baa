#pragma once

#include <string>
#include <vector>

#include "editing_area.h"

namespace palvero {

// The editing area held in memory: the page logic's model, and the line
// mirror that the window keeps in step with its widget.
class MemoryEditingArea : public EditingArea {
public:
    MemoryEditingArea();

    int Count() const override;
    const std::string& Strings(int i) const override;
    void Insert(int i, const std::string& s) override;
    void Delete(int i) override;
    void Clear() override;
    int SelStart() const override { return caret_; }
    void SetSelStart(int offset) override;
    void SetFocus() override {}
    int LineFromChar(int offset) const override;
    int LineIndex(int line) const override;
    int AllLinesCount() const override { return static_cast<int>(lines_.size()); }
    void ReplaceLines(int first, int count, std::vector<std::string> lines) override;
    void SetAllLines(std::vector<std::string> lines) override;
    int CheckedPrefix() const override { return checkedPrefix_; }
    void SetCheckedPrefix(int lines) override;
    int RepairedPrefix() const override { return repairedPrefix_; }
    void SetRepairedPrefix(int lines) override;

    const std::vector<std::string>& AllLines() const { return lines_; }
    // The whole text with CR LF line breaks.
    std::string Text() const;
    // Characters in the text, each line break counting two.
    int TextLength() const;
    // The line holding a position in which each line break counts one, as a
    // QTextDocument counts it.
    int LineFromSingleBreakPosition(int position) const;

private:
    // Offset of the start of each line; valid for lines [0, validStarts_).
    void EnsureStarts(int upToLine) const;
    // Every edit calls this with the first line whose text or index changes.
    void Invalidate(int fromLine);

    std::vector<std::string> lines_;
    int caret_ = 0;
    mutable std::vector<int> starts_;
    mutable int validStarts_ = 0;
    int checkedPrefix_ = 0;
    int repairedPrefix_ = 0;
};

}  // namespace palvero
