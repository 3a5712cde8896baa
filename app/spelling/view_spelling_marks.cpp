#include "view_spelling_marks.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>

#include "error_display.h"
#include "page_view.h"
#include "search/spelling_words.h"
#include "spelling_menu.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"

using palvero::TextPlace;

namespace {

// As for the widget's marks (spelling_marks.cpp): lines checked above and
// below the screen and in one idle slice; a line longer than kLongLine is
// checked only on the screen and kMarginColumns around it; texts whose
// marks are kept.
constexpr int kMarginLines = 40;
constexpr int kLinesPerSlice = 25;
constexpr int kLongLine = 4096;
constexpr int kMarginColumns = 2000;
constexpr std::size_t kLineTextsKept = 4096;
constexpr char kViewMarksName[] = "ViewSpellingMarks";

// The bytes [from, to) of a line, with the words among them by column in
// the line. Words cut by the stretch's ends are left out: the part beyond
// is not read.
struct LineStretch {
    int offset = 0;  // the column of bytes[0]
    std::string bytes;
    std::vector<palvero::SpellingWord> words;

    std::string Word(const palvero::SpellingWord& word) const {
        return bytes.substr(static_cast<std::size_t>(static_cast<int>(word.start) - offset),
                            word.length);
    }
};

LineStretch ReadLineStretch(std::string_view line, int from, int to,
                            const std::string& innerChars) {
    LineStretch stretch;
    const int length = static_cast<int>(line.size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    if (from == 0 && to == length) {
        stretch.bytes = line;
    } else {
        if (line.starts_with("---")) return stretch;  // a separator holds no words
        // A space in front, so that a stretch beginning "---" is no separator.
        stretch.bytes = ' ';
        stretch.bytes +=
            line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        stretch.offset = from - 1;
    }
    const std::size_t first = static_cast<std::size_t>(from - stretch.offset);
    for (palvero::SpellingWord word : palvero::FindSpellingWords(stretch.bytes, innerChars)) {
        const bool cutAtStart = from > 0 && word.start == first;
        const bool cutAtEnd = to < length && word.start + word.length == stretch.bytes.size();
        if (cutAtStart || cutAtEnd) continue;
        word.start = static_cast<std::size_t>(static_cast<int>(word.start) + stretch.offset);
        stretch.words.push_back(word);
    }
    return stretch;
}

// The part of a line around `column` that holds any word touching it.
LineStretch LineStretchAround(std::string_view line, int column, const std::string& innerChars) {
    const int length = static_cast<int>(line.size());
    if (length <= kLongLine) return ReadLineStretch(line, 0, length, innerChars);
    const int reach = static_cast<int>(SpellChecker::LongestWord()) + 1;
    return ReadLineStretch(line, column - reach, column + reach, innerChars);
}

}  // namespace

ViewSpellingMarks::ViewSpellingMarks(PageView* view)
    : QObject(view), view_(view), viewport_(view->viewport()) {
    setObjectName(QLatin1String(kViewMarksName));
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { RunHandler([this] { CheckSlice(); }); });
    connect(view_, &PageView::linesChanged, this, &ViewSpellingMarks::LinesChanged);
    connect(view_, &PageView::areaChanged, this, &ViewSpellingMarks::Schedule);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ViewSpellingMarks::Schedule);
    view_->onContextMenu = [this](QMenu& menu, TextPlace place) {
        EndTyping();
        AddItems(menu, place);
    };
    view_->installEventFilter(this);
    viewport_->installEventFilter(this);
    Schedule();
}

// The view may be half destroyed here (it owns the marks): leave it alone.
// A dictionary still loading is waited for: its thread reports to this object.
ViewSpellingMarks::~ViewSpellingMarks() {
    if (loading_.valid()) loading_.wait();
}

ViewSpellingMarks* ViewSpellingMarks::Of(PageView* view) {
    return view->findChild<ViewSpellingMarks*>(QLatin1String(kViewMarksName),
                                               Qt::FindDirectChildrenOnly);
}

void ViewSpellingMarks::Detach(PageView* view) {
    if (ViewSpellingMarks* marks = Of(view)) {
        view->onContextMenu = nullptr;
        view->SetUnderlines({});
        delete marks;
    }
}

bool ViewSpellingMarks::HasText() const {
    const palvero::MemoryEditingArea* area = view_->Area();
    return area != nullptr && (area->AllLinesCount() > 1 || !area->Strings(0).empty());
}

void ViewSpellingMarks::SetChecker(std::unique_ptr<SpellChecker> checker) {
    dictionaryPending_ = false;
    checkedTexts_.clear();
    checker_ = std::move(checker);
    if (checker_) checker_->LoadUserList();
    Schedule();
}

void ViewSpellingMarks::StartLoadingDictionary() {
    // As for the widget's marks: the thread only reads; the user's list
    // (which may need a message) is read here once it is handed over.
    loading_ = std::async(std::launch::async, [this, folder = DefaultDictionaryFolder(),
                                               list = DefaultUserWordListPath()] {
        std::unique_ptr<SpellChecker> checker = SpellChecker::Open(folder, list);
        QMetaObject::invokeMethod(
            this, [this] { RunHandler([this] { TakeLoadedDictionary(); }); }, Qt::QueuedConnection);
        return checker;
    });
}

void ViewSpellingMarks::TakeLoadedDictionary() {
    if (!loading_.valid()) return;
    std::unique_ptr<SpellChecker> checker = loading_.get();
    // A dictionary given meanwhile (SetChecker) stays.
    if (dictionaryPending_) SetChecker(std::move(checker));
}

void ViewSpellingMarks::Schedule() {
    dirtyLines_.clear();
    if ((!checker_ && !dictionaryPending_) || view_->Area() == nullptr) {
        timer_.stop();
        rangeMarks_.clear();
        lastLine_ = -1;
        ShowMarks();
        return;
    }
    // The range is found when the check starts, once the view has laid the
    // edit's rows out.
    lastLine_ = -1;
    timer_.start();
}

void ViewSpellingMarks::LinesChanged(int first, int removed, int inserted) {
    if (!checker_) {
        if (dictionaryPending_) Schedule();
        return;
    }
    // A key changes one line and leaves the others as they were: only that
    // line is checked again, so a key costs the same on any text.
    const bool scanning = lastLine_ < 0 || nextLine_ <= lastLine_;
    if (scanning || removed != 1 || inserted != 1) {
        Schedule();
        return;
    }
    RecheckLine(first);
}

void ViewSpellingMarks::RecheckLine(int line) {
    if (line < firstLine_ || line > lastLine_) return;
    dirtyLines_.push_back(line);
    timer_.start();
}

void ViewSpellingMarks::FindRange() {
    palvero::TextRows& rows = *view_->Rows();
    const std::int64_t top = view_->TopRow();
    const std::int64_t bottom =
        std::min<std::int64_t>(top + view_->PageRows(), rows.TotalRows() - 1);
    const palvero::RowSpan topRow = rows.RowAt(top);
    const palvero::RowSpan bottomRow = rows.RowAt(bottom);
    screenFrom_ = {topRow.line, static_cast<int>(topRow.start)};
    screenTo_ = {bottomRow.line, static_cast<int>(bottomRow.end)};
    lineCount_ = view_->Area()->AllLinesCount();
    firstLine_ = std::max(0, topRow.line - kMarginLines);
    lastLine_ = std::min(lineCount_ - 1, bottomRow.line + kMarginLines);
    nextLine_ = firstLine_;
    rangeMarks_.assign(static_cast<std::size_t>(lastLine_ - firstLine_ + 1), {});
}

int ViewSpellingMarks::TypedWordColumn() const {
    if (!typing_ || !checker_) return -1;
    const TextPlace caret = view_->Caret();
    const LineStretch stretch =
        LineStretchAround(view_->Area()->Strings(caret.line), caret.column, checker_->InnerChars());
    const auto* word = palvero::WordAtColumn(stretch.words, static_cast<std::size_t>(caret.column));
    return word ? static_cast<int>(word->start) : -1;
}

void ViewSpellingMarks::CheckSlice() {
    if (view_->Area() == nullptr) return;
    if (dictionaryPending_) {
        // Taken when there first is text to check (see SpellingMarks).
        if (!HasText() || loading_.valid()) return;
        StartLoadingDictionary();
        return;
    }
    if (!checker_) return;
    const int typedWord = TypedWordColumn();
    if (lastLine_ < 0) FindRange();
    if (nextLine_ <= lastLine_) {
        // Texts looked up cost little: only those checked count for a slice.
        textsChecked_ = 0;
        for (; nextLine_ <= lastLine_ && textsChecked_ < kLinesPerSlice; ++nextLine_) {
            rangeMarks_[static_cast<std::size_t>(nextLine_ - firstLine_)] =
                CheckLine(nextLine_, typedWord);
        }
        if (nextLine_ <= lastLine_) {
            timer_.start();
            return;
        }
    }
    // The range is checked: then the lines edited since, or whose word
    // being typed has ended.
    for (const int line : dirtyLines_) {
        if (line < lineCount_) {
            rangeMarks_[static_cast<std::size_t>(line - firstLine_)] = CheckLine(line, typedWord);
        }
    }
    dirtyLines_.clear();
    ShowMarks();
}

std::vector<ViewSpellingMarks::Mark> ViewSpellingMarks::CheckLine(int line, int typedWordStart) {
    const std::string_view text = view_->Area()->Strings(line);
    std::vector<Mark> marks;
    if (text.size() > static_cast<std::size_t>(kLongLine)) {
        const int from = line == screenFrom_.line ? screenFrom_.column : 0;
        const int to = line == screenTo_.line ? screenTo_.column : static_cast<int>(text.size());
        marks = CheckStretch(line, from - kMarginColumns, to + kMarginColumns);
    } else {
        auto known = checkedTexts_.find(std::string(text));
        if (known == checkedTexts_.end()) {
            if (checkedTexts_.size() >= kLineTextsKept) checkedTexts_.clear();
            known = checkedTexts_
                        .emplace(std::string(text),
                                 CheckStretch(line, 0, static_cast<int>(text.size())))
                        .first;
            ++textsChecked_;
        }
        marks = known->second;
    }
    // The word being typed is not marked until it is done.
    if (typedWordStart >= 0 && line == view_->Caret().line) {
        std::erase_if(marks,
                      [typedWordStart](const Mark& mark) { return mark.start == typedWordStart; });
    }
    return marks;
}

std::vector<ViewSpellingMarks::Mark> ViewSpellingMarks::CheckStretch(int line, int from,
                                                                     int to) const {
    std::vector<Mark> marks;
    const LineStretch stretch =
        ReadLineStretch(view_->Area()->Strings(line), from, to, checker_->InnerChars());
    for (const palvero::SpellingWord& word : stretch.words) {
        // Checked by length first: the word is not copied when it is too long.
        if (word.length > SpellChecker::LongestWord()) continue;
        if (!checker_->IsCorrect(stretch.Word(word))) {
            marks.push_back({static_cast<int>(word.start), static_cast<int>(word.length)});
        }
    }
    return marks;
}

void ViewSpellingMarks::ShowMarks() {
    std::vector<PageView::Underline> underlines;
    if (lastLine_ >= 0) {
        for (std::size_t i = 0; i < rangeMarks_.size(); ++i) {
            for (const Mark& mark : rangeMarks_[i]) {
                underlines.push_back({firstLine_ + static_cast<int>(i), mark.start, mark.length});
            }
        }
    }
    view_->SetUnderlines(std::move(underlines));
}

bool ViewSpellingMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Menu key and Shift+F10 ask for the menu at the caret (X sends
        // no request of its own for Shift+F10).
        const bool menuKey = key->key() == Qt::Key_Menu ||
                             (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        if (menuKey && checker_) {
            const QRect caret = view_->CaretRect();
            QContextMenuEvent request(QContextMenuEvent::Keyboard, caret.bottomLeft(),
                                      view_->viewport()->mapToGlobal(caret.bottomLeft()));
            QApplication::sendEvent(view_->viewport(), &request);
            return true;
        }
        if (IsModifierKey(key->key())) return false;
        if (!IsLetterText(key->text()) || (key->modifiers() & Qt::ControlModifier)) {
            EndTyping();
        } else {
            typing_ = true;
        }
    } else if (watched == viewport_) {
        if (event->type() == QEvent::MouseButtonPress) {
            EndTyping();
        } else if (event->type() == QEvent::Resize) {
            Schedule();
        }
    }
    return false;
}

void ViewSpellingMarks::EndTyping() {
    if (!typing_) return;
    typing_ = false;
    // The word that was being typed lies in the caret's line, before the
    // key or click that ended it moves the caret.
    RecheckLine(view_->Caret().line);
}

void ViewSpellingMarks::AddItems(QMenu& menu, TextPlace place) {
    if (!checker_ || view_->Area() == nullptr) return;
    const LineStretch stretch =
        LineStretchAround(view_->Area()->Strings(place.line), place.column, checker_->InnerChars());
    const auto* word = palvero::WordAtColumn(stretch.words, static_cast<std::size_t>(place.column));
    if (!word || checker_->IsCorrect(stretch.Word(*word))) return;
    const std::string text = stretch.Word(*word);
    const TextPlace at{place.line, static_cast<int>(word->start)};
    AddSpellingItems(
        menu, checker_->Suggestions(text), this,
        [=, this](const std::string& suggestion) { ReplaceWord(at, text, suggestion); },
        [this, text] {
            checker_->AddToUserList(text);
            checkedTexts_.clear();
            Schedule();
        });
}

void ViewSpellingMarks::ReplaceWord(TextPlace at, const std::string& old, const std::string& word) {
    const palvero::MemoryEditingArea* area = view_->Area();
    if (area == nullptr || at.line >= area->AllLinesCount()) return;
    // The text may have changed while the menu was open.
    const std::string_view line = area->Strings(at.line);
    if (line.substr(static_cast<std::size_t>(std::min<int>(at.column, line.size())), old.size()) !=
        old) {
        return;
    }
    // One step, undone at once, as a paste is.
    view_->ReplaceAsOneStep(at, {at.line, at.column + static_cast<int>(old.size())},
                            FromWindows1250(word));
}
