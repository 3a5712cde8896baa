#pragma once

#include "text/line_change_observer.h"
#include "text/memory_editing_area.h"
#include "view/text_rows.h"
#include "window_editing_area.h"

class PageView;

// The editing area over our own view: the lines live in the core's line
// store, which the view paints and edits directly, so every read and every
// program edit is the store's own, with nothing to keep in step. What this
// adds is the window's side: the view's caret follows the program's caret
// (as the widget's does), the program's edits of one handler are one undo
// step, and the operator's edits are told.
class ViewEditingArea : public WindowEditingArea, private palvero::LineChangeObserver {
    Q_OBJECT
public:
    // Shows its lines in `view` from now on.
    explicit ViewEditingArea(PageView* view);
    ~ViewEditingArea() override;
    ViewEditingArea(const ViewEditingArea&) = delete;
    ViewEditingArea& operator=(const ViewEditingArea&) = delete;

    int Count() const override { return store_.Count(); }
    std::string_view Strings(int i) const override { return store_.Strings(i); }
    void Insert(int i, const std::string& s) override;
    void Delete(int i) override;
    void Clear() override;
    int SelStart() const override { return store_.SelStart(); }
    void SetSelStart(int offset) override;
    int LineFromChar(int offset) const override { return store_.LineFromChar(offset); }
    int LineIndex(int line) const override { return store_.LineIndex(line); }
    int AllLinesCount() const override { return store_.AllLinesCount(); }
    void ReplaceLines(int first, int count, palvero::LineBlock lines) override;
    void SetAllLines(palvero::LineBlock lines) override;
    int CheckedPrefix() const override { return store_.CheckedPrefix(); }
    void SetCheckedPrefix(int lines) override { store_.SetCheckedPrefix(lines); }
    int RepairedPrefix() const override { return store_.RepairedPrefix(); }
    void SetRepairedPrefix(int lines) override { store_.SetRepairedPrefix(lines); }

    const palvero::MemoryEditingArea& Store() const override { return store_; }
    void SetObserver(palvero::LineChangeObserver* observer) override {
        store_.SetObserver(observer);
    }
    int SelEnd() const override;
    void Select(int start, int end) override;
    void ShowLineAtTop(int line) override;
    void RunAsOneEdit(const std::function<void()>& programEdits,
                      const std::function<void()>& applyKey = {}) override;

private:
    class ProgramEdit;
    void LinesChanged(const palvero::MemoryEditingArea& area, int first, int removed,
                      int inserted) override;
    palvero::TextPlace PlaceOf(int offset) const;

    // Null once the view is gone (it may go first: this area can be owned
    // by something the view owns).
    PageView* view_;
    palvero::MemoryEditingArea store_;
    int programEditDepth_ = 0;
    // A program edit changed the lines or set the caret: when the outermost
    // one ends, the view's caret goes to the store's, its selection gone.
    bool caretPending_ = false;
};
