#include "view_editing_area.h"

#include <utility>

#include "page_view.h"

using palvero::TextPlace;

// Everything the program does to the lines between construction and
// destruction: the store's change notices are not the operator's, and once
// the outermost edit ends the view's caret goes where the program left the
// store's, as the widget's does after the program's edits.
class ViewEditingArea::ProgramEdit {
public:
    explicit ProgramEdit(ViewEditingArea& area) : area_(area) { ++area_.programEditDepth_; }
    ~ProgramEdit() {
        if (--area_.programEditDepth_ > 0 || !area_.caretPending_) return;
        area_.caretPending_ = false;
        if (area_.view_ != nullptr) area_.view_->SetCaret(area_.PlaceOf(area_.store_.SelStart()));
    }
    ProgramEdit(const ProgramEdit&) = delete;
    ProgramEdit& operator=(const ProgramEdit&) = delete;

private:
    ViewEditingArea& area_;
};

ViewEditingArea::ViewEditingArea(PageView* view) : view_(view) {
    store_.AddObserver(this);
    view_->SetArea(&store_);
    // The view tells its end before its children go, which may hold this.
    connect(view_, &QObject::destroyed, this, [this] { view_ = nullptr; });
}

ViewEditingArea::~ViewEditingArea() {
    if (view_ != nullptr && view_->Area() == &store_) view_->SetArea(nullptr);
    store_.RemoveObserver(this);
}

TextPlace ViewEditingArea::PlaceOf(int offset) const {
    const int line = store_.LineFromChar(offset);
    return {line, offset - store_.LineIndex(line)};
}

void ViewEditingArea::LinesChanged(const palvero::MemoryEditingArea&, int, int, int) {
    if (programEditDepth_ > 0) {
        caretPending_ = true;
    } else {
        emit operatorEdited();
    }
}

void ViewEditingArea::Insert(int i, const std::string& s) {
    const ProgramEdit edit(*this);
    store_.Insert(i, s);
}

void ViewEditingArea::Delete(int i) {
    const ProgramEdit edit(*this);
    store_.Delete(i);
}

void ViewEditingArea::Clear() {
    const ProgramEdit edit(*this);
    // An empty area is left as it is, but its caret goes to the start.
    caretPending_ = true;
    store_.Clear();
}

void ViewEditingArea::SetSelStart(int offset) {
    const ProgramEdit edit(*this);
    caretPending_ = true;
    store_.SetSelStart(offset);
}

void ViewEditingArea::ReplaceLines(int first, int count, palvero::LineBlock lines) {
    const ProgramEdit edit(*this);
    store_.ReplaceLines(first, count, std::move(lines));
}

void ViewEditingArea::SetAllLines(palvero::LineBlock lines) {
    const ProgramEdit edit(*this);
    // A whole new text: nothing before it can be undone.
    if (view_ != nullptr) {
        view_->ForgetHistory([&] { store_.SetAllLines(std::move(lines)); });
    } else {
        store_.SetAllLines(std::move(lines));
    }
}

int ViewEditingArea::SelEnd() const {
    if (view_ == nullptr || view_->Area() != &store_) return store_.SelStart();
    const TextPlace high = std::max(view_->Caret(), view_->Anchor());
    return store_.LineIndex(high.line) + high.column;
}

void ViewEditingArea::Select(int start, int end) {
    if (view_ == nullptr) {
        store_.SetSelStart(start);
        return;
    }
    // The start first: a match broken over rows shows from its first row.
    view_->SetCaret(PlaceOf(start));
    view_->SetCaret(PlaceOf(end), true);
}

void ViewEditingArea::ShowLineAtTop(int line) {
    if (view_ != nullptr) view_->ShowLineAtTop(line);
}

void ViewEditingArea::RunAsOneEdit(const std::function<void()>& programEdits,
                                   const std::function<void()>& applyKey) {
    const auto runEdits = [&] {
        const ProgramEdit edit(*this);
        programEdits();
    };
    if (applyKey) {
        // From the view's typing hook, which makes the edits and the key
        // one step already.
        runEdits();
        applyKey();
    } else if (view_ != nullptr) {
        view_->RunAsOneStep(runEdits);
    } else {
        runEdits();
    }
}
