#include "page_view_accessible.h"

#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>
#include <cmath>

#include "page_view.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"
#include "view/text_rows.h"
#include "view/word_stops.h"

using palvero::MemoryEditingArea;
using palvero::RowSpan;
using palvero::TextPlace;

namespace {

// Lines longer than this are not kept for telling what an edit removed: a
// copy of a 10 MiB line at every caret move would cost more than it tells.
constexpr std::size_t kLongestKeptLine = 4096;

// An empty line is a line and a paragraph of its own; no word, sentence or
// character is empty but the one at the text's end.
bool HasEmptyUnits(QAccessible::TextBoundaryType boundary) {
    return boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary;
}

bool IsSpaceByte(char c) {
    return c == ' ' || c == '\t' || c == '\xA0';
}

// Characters as assistive technology counts them: each byte one, each line
// break one (the area counts a break as two).
int CharacterCount(const MemoryEditingArea& area) {
    return area.TextLength() - (area.AllLinesCount() - 1);
}

int LineStart(const MemoryEditingArea& area, int line) {
    return area.LineIndex(line) - line;
}

int OffsetOf(const MemoryEditingArea& area, TextPlace place) {
    return LineStart(area, place.line) + place.column;
}

// The place of an offset clamped to the text.
TextPlace PlaceOf(const MemoryEditingArea& area, int offset) {
    offset = std::clamp(offset, 0, CharacterCount(area));
    const int line = area.LineFromSingleBreakPosition(offset);
    return {line, offset - LineStart(area, line)};
}

// The text between two places, line breaks as "\n".
QString TextBetween(const MemoryEditingArea& area, TextPlace from, TextPlace to) {
    QString text;
    for (int line = from.line; line <= to.line; ++line) {
        std::string_view bytes = area.Strings(line);
        const std::size_t end =
            line == to.line ? static_cast<std::size_t>(to.column) : bytes.size();
        const std::size_t start = line == from.line ? static_cast<std::size_t>(from.column) : 0;
        if (line > from.line) text += u'\n';
        text += FromWindows1250(bytes.substr(start, end - start));
    }
    return text;
}

// Lines [first, first + count) of the area, each followed by "\n" but the
// last.
QString LinesText(const MemoryEditingArea& area, int first, int count) {
    if (count <= 0) return {};
    const int last = first + count - 1;
    return TextBetween(area, {first, 0}, {last, static_cast<int>(area.Strings(last).size())});
}

QAccessibleInterface* CreateForPageView(const QString& className, QObject* object) {
    if (className == QLatin1String("PageView") && object->isWidgetType()) {
        return new PageViewAccessible(static_cast<PageView*>(object));
    }
    return nullptr;
}

}  // namespace

void InstallPageViewAccessibility() {
    // Qt's factories are a list of plain functions for the whole process.
    static const bool installed = [] {
        QAccessible::installFactory(CreateForPageView);
        return true;
    }();
    (void)installed;
}

PageViewAccessible::PageViewAccessible(PageView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

PageView* PageViewAccessible::View() const {
    return static_cast<PageView*>(widget());
}

void* PageViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State PageViewAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.editable = true;
    state.selectableText = true;
    return state;
}

QString PageViewAccessible::text(QAccessible::Text type) const {
    // The widget's value is its whole text.
    if (type == QAccessible::Value) return text(0, characterCount());
    return QAccessibleWidget::text(type);
}

int PageViewAccessible::characterCount() const {
    const MemoryEditingArea* area = View()->Area();
    return area ? CharacterCount(*area) : 0;
}

QString PageViewAccessible::text(int startOffset, int endOffset) const {
    const MemoryEditingArea* area = View()->Area();
    if (area == nullptr) return {};
    // As the widget: the ends in either order, clamped to the text.
    if (startOffset > endOffset) std::swap(startOffset, endOffset);
    const int count = CharacterCount(*area);
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = std::clamp(endOffset, 0, count);
    if (startOffset == endOffset) return {};
    return TextBetween(*area, PlaceOf(*area, startOffset), PlaceOf(*area, endOffset));
}

int PageViewAccessible::cursorPosition() const {
    const MemoryEditingArea* area = View()->Area();
    return area ? OffsetOf(*area, View()->Caret()) : 0;
}

void PageViewAccessible::setCursorPosition(int position) {
    const MemoryEditingArea* area = View()->Area();
    if (area != nullptr) View()->SetCaret(PlaceOf(*area, position));
}

int PageViewAccessible::selectionCount() const {
    return View()->HasSelection() ? 1 : 0;
}

void PageViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const MemoryEditingArea* area = View()->Area();
    if (selectionIndex != 0 || area == nullptr || !View()->HasSelection()) return;
    const TextPlace caret = View()->Caret();
    const TextPlace anchor = View()->Anchor();
    *startOffset = OffsetOf(*area, std::min(caret, anchor));
    *endOffset = OffsetOf(*area, std::max(caret, anchor));
}

void PageViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    const MemoryEditingArea* area = View()->Area();
    if (selectionIndex != 0 || area == nullptr) return;
    // The anchor at the start, the caret at the end, as the widget sets them.
    View()->SetCaret(PlaceOf(*area, startOffset));
    View()->SetCaret(PlaceOf(*area, endOffset), true);
}

void PageViewAccessible::addSelection(int startOffset, int endOffset) {
    // One selection only: a new one takes the place of the old.
    setSelection(0, startOffset, endOffset);
}

void PageViewAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0 && View()->HasSelection()) View()->SetCaret(View()->Caret());
}

std::pair<int, int> PageViewAccessible::UnitAt(int offset,
                                               QAccessible::TextBoundaryType boundary) const {
    const MemoryEditingArea* area = View()->Area();
    const int count = characterCount();
    if (area == nullptr || offset < 0 || offset > count) return {-1, -1};
    const TextPlace place = PlaceOf(*area, offset);
    const std::string_view line = area->Strings(place.line);
    const int lineStart = offset - place.column;
    const auto length = static_cast<int>(line.size());
    switch (boundary) {
        case QAccessible::CharBoundary:
            return {offset, std::min(offset + 1, count)};
        case QAccessible::WordBoundary: {
            const auto [start, end] =
                palvero::WordUnitAt(line, static_cast<std::size_t>(place.column));
            return {lineStart + static_cast<int>(start), lineStart + static_cast<int>(end)};
        }
        case QAccessible::SentenceBoundary: {
            if (length == 0) return {lineStart, lineStart};
            // Sentences end at the line's end; its end belongs to the last.
            const QString shown = FromWindows1250(line);
            QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, shown);
            const int at = std::min(place.column, length - 1);
            finder.setPosition(at);
            const auto start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
            finder.setPosition(at);
            const auto end = finder.toNextBoundary();
            return {lineStart + static_cast<int>(start), lineStart + static_cast<int>(end)};
        }
        case QAccessible::ParagraphBoundary:
            return {lineStart, lineStart + length};
        case QAccessible::LineBoundary: {
            // A row on the screen, less the space it broke at, as the
            // widget's line ends where its End key stops.
            const RowSpan span = View()->Rows()->RowOfPlace(place);
            auto end = static_cast<int>(span.end);
            if (!span.lastInLine && IsSpaceByte(line[span.end - 1])) --end;
            return {lineStart + static_cast<int>(span.start), lineStart + end};
        }
        case QAccessible::NoBoundary:
            return {0, count};
    }
    return {-1, -1};
}

QString PageViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    std::tie(*startOffset, *endOffset) = UnitAt(offset, boundaryType);
    if (*startOffset < 0) return {};
    return text(*startOffset, *endOffset);
}

QString PageViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    const auto [start, end] = UnitAt(offset, boundaryType);
    if (start < 0 || boundaryType == QAccessible::NoBoundary) return {};
    // The nearest unit that ends where the one at the offset starts, or
    // before; each step goes past a whole unit.
    for (int probe = start - 1; probe >= 0;) {
        const auto [before, beforeEnd] = UnitAt(probe, boundaryType);
        if (beforeEnd <= start && (before != start || beforeEnd != end) &&
            (beforeEnd > before || HasEmptyUnits(boundaryType))) {
            *startOffset = before;
            *endOffset = beforeEnd;
            return text(before, beforeEnd);
        }
        probe = std::min(probe, before) - 1;
    }
    return {};
}

QString PageViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    const auto [start, end] = UnitAt(offset, boundaryType);
    if (start < 0 || boundaryType == QAccessible::NoBoundary) return {};
    const int count = characterCount();
    for (int probe = end; probe <= count;) {
        const auto [after, afterEnd] = UnitAt(probe, boundaryType);
        if (after >= end && (after != start || afterEnd != end) &&
            (afterEnd > after || (HasEmptyUnits(boundaryType) && after < count))) {
            *startOffset = after;
            *endOffset = afterEnd;
            return text(after, afterEnd);
        }
        probe = std::max(probe + 1, afterEnd);
        if (boundaryType == QAccessible::WordBoundary && probe < count) {
            // Among spaces every place reads the word in front of them: on
            // to the next one that is not a space, in one step however many
            // there are.
            const MemoryEditingArea& area = *View()->Area();
            const TextPlace place = PlaceOf(area, probe);
            const std::string_view line = area.Strings(place.line);
            const std::size_t next =
                line.find_first_not_of(" \t\xA0", static_cast<std::size_t>(place.column));
            probe += static_cast<int>(std::min(next, line.size())) - place.column;
        }
    }
    return {};
}

QRect PageViewAccessible::characterRect(int offset) const {
    PageView* view = View();
    const MemoryEditingArea* area = view->Area();
    if (area == nullptr || offset < 0 || offset > CharacterCount(*area)) return {};
    // The cell the character is painted in, and for the end of a line (its
    // break) or of the text the cell the caret stands in there; spaces
    // hanging past the row's edge are at the edge, as the caret is.
    const TextPlace place = PlaceOf(*area, offset);
    const RowSpan span = view->Rows()->RowOfPlace(place);
    const std::int64_t screenRow = view->Rows()->GlobalRow(span) - view->TopRow();
    // Far above or below the screen, rows stay apart without overflowing.
    const int row = static_cast<int>(std::clamp<std::int64_t>(screenRow, -(1 << 20), 1 << 20));
    const int column = std::min(place.column - static_cast<int>(span.start), view->Rows()->Width());
    const QRect cell = view->CellRect(row, column);
    return QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int PageViewAccessible::offsetAtPoint(const QPoint& point) const {
    PageView* view = View();
    const MemoryEditingArea* area = view->Area();
    if (area == nullptr) return -1;
    const QPoint inside = view->viewport()->mapFromGlobal(point);
    if (!view->viewport()->rect().contains(inside)) return -1;
    const QRect first = view->CellRect(0, 0);
    if (inside.y() < first.top()) return -1;
    const int screenRow = (inside.y() - first.top()) / view->RowHeight();
    const std::int64_t row = view->TopRow() + screenRow;
    if (row >= view->Rows()->TotalRows()) return -1;
    // The cell whose rounded edges hold the point, as CellRect rounds them.
    int column = static_cast<int>(std::floor((inside.x() - first.left()) / view->CellWidth()));
    if (view->CellRect(screenRow, column).left() > inside.x()) --column;
    if (view->CellRect(screenRow, column).right() < inside.x()) ++column;
    if (column < 0) return -1;
    const RowSpan span = view->Rows()->RowAt(row);
    const int cells = static_cast<int>(span.end - span.start);
    const int lineStart = LineStart(*area, span.line);
    if (column < cells) return lineStart + static_cast<int>(span.start) + column;
    // Behind a line's last character is its line break; the text's end
    // has no character.
    if (column == cells && span.lastInLine && span.line + 1 < area->AllLinesCount()) {
        return lineStart + static_cast<int>(span.end);
    }
    return -1;
}

void PageViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // Shows the start's row, the caret staying where it is, as the widget.
    static_cast<void>(endIndex);
    PageView* view = View();
    const MemoryEditingArea* area = view->Area();
    if (area == nullptr) return;
    const std::int64_t row =
        view->Rows()->GlobalRow(view->Rows()->RowOfPlace(PlaceOf(*area, startIndex)));
    if (row < view->TopRow() || row >= view->TopRow() + view->PageRows()) {
        view->verticalScrollBar()->setValue(static_cast<int>(std::min<std::int64_t>(row, INT_MAX)));
    }
}

QString PageViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One font for the whole text, told with the keys the widget tells; its
    // size in pixels where the font has no size in points (the widget says
    // "-1pt" then).
    static_cast<void>(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    const QFont font = View()->font();
    const QString size = font.pointSizeF() > 0
                             ? QString::number(font.pointSizeF()) + QStringLiteral("pt")
                             : QString::number(font.pixelSize()) + QStringLiteral("px");
    return QStringLiteral(
               "font-family:\"%1\";font-size:%2;font-weight:%3;font-style:%4;"
               "text-position:baseline;text-align:left;")
        .arg(font.family(), size, font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"),
             font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}

void PageViewAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void PageViewAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void PageViewAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    PageView* view = View();
    MemoryEditingArea* area = view->Area();
    if (area == nullptr) return;
    const int count = CharacterCount(*area);
    if (startOffset > endOffset) std::swap(startOffset, endOffset);
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = std::clamp(endOffset, 0, count);
    // The text cut down as the widget cuts down what is typed and pasted.
    const std::string bytes = ToWindows1250(RestrictToWindows1250(text));
    const TextPlace from = PlaceOf(*area, startOffset);
    const TextPlace to = PlaceOf(*area, endOffset);
    const std::string head(
        area->Strings(from.line).substr(0, static_cast<std::size_t>(from.column)));
    const std::string tail(area->Strings(to.line).substr(static_cast<std::size_t>(to.column)));
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end = bytes.find('\n'); end != std::string::npos;
         begin = end + 1, end = bytes.find('\n', begin)) {
        lines.push_back(bytes.substr(begin, end - begin));
    }
    lines.push_back(bytes.substr(begin));
    lines.front().insert(0, head);
    lines.back() += tail;
    // The caret and the anchor stay on the characters they stood by; in
    // front of the edit's start they stay, from it on they go behind the
    // new text, as the widget's cursor goes.
    const int inserted = static_cast<int>(bytes.size());
    const auto moved = [&](TextPlace place) {
        const int offset = OffsetOf(*area, place);
        if (offset < startOffset) return offset;
        if (offset >= endOffset) return offset + inserted - (endOffset - startOffset);
        return startOffset + inserted;
    };
    const int anchor = moved(view->Anchor());
    const int caret = moved(view->Caret());
    area->ReplaceLines(from.line, to.line - from.line + 1, palvero::LineBlock(lines));
    view->SetCaret(PlaceOf(*area, anchor));
    view->SetCaret(PlaceOf(*area, caret), true);
}

PageViewAccessibleEvents::PageViewAccessibleEvents(PageView* view) : QObject(view), view_(view) {
    connect(view, &PageView::caretMoved, this, &PageViewAccessibleEvents::TellCaret);
    connect(view, &PageView::linesChanged, this, &PageViewAccessibleEvents::TellEdit);
    connect(view, &PageView::areaChanged, this, &PageViewAccessibleEvents::TellNewArea);
    QAccessible::installActivationObserver(this);
    if (Active()) Start();
}

PageViewAccessibleEvents::~PageViewAccessibleEvents() {
    QAccessible::removeActivationObserver(this);
}

void PageViewAccessibleEvents::SetEventSinkForTesting(std::function<void(QAccessibleEvent&)> sink) {
    sink_ = std::move(sink);
    Forget();
    if (Active()) Start();
}

void PageViewAccessibleEvents::accessibilityActiveChanged(bool active) {
    if (active) {
        Start();
    } else {
        Forget();
    }
}

bool PageViewAccessibleEvents::Active() const {
    return sink_ ? true : QAccessible::isActive();
}

void PageViewAccessibleEvents::Send(QAccessibleEvent& event) {
    if (sink_) {
        sink_(event);
    } else {
        QAccessible::updateAccessibility(&event);
    }
}

void PageViewAccessibleEvents::Start() {
    const MemoryEditingArea* area = view_->Area();
    started_ = area != nullptr;
    if (!started_) return;
    characters_ = CharacterCount(*area);
    const TextPlace low = std::min(view_->Caret(), view_->Anchor());
    const TextPlace high = std::max(view_->Caret(), view_->Anchor());
    caret_ = OffsetOf(*area, view_->Caret());
    selectionStart_ = OffsetOf(*area, low);
    selectionEnd_ = OffsetOf(*area, high);
    KeepLinesAroundCaret();
}

void PageViewAccessibleEvents::Forget() {
    started_ = false;
    kept_.clear();
}

void PageViewAccessibleEvents::KeepLinesAroundCaret() {
    // The caret's line and its neighbours: a key changes them, Backspace and
    // Delete at a line's ends join one to it.
    const MemoryEditingArea& area = *view_->Area();
    const int line = view_->Caret().line;
    const int first = std::max(line - 1, 0);
    const int last = std::min(line + 1, area.AllLinesCount() - 1);
    if (!kept_.empty() && keptFirst_ == first &&
        static_cast<int>(kept_.size()) == last - first + 1) {
        return;
    }
    kept_.clear();
    keptFirst_ = first;
    for (int i = first; i <= last; ++i) {
        const std::string_view bytes = area.Strings(i);
        if (bytes.size() > kLongestKeptLine) {
            // Only lines next to each other are kept.
            if (i <= line) {
                kept_.clear();
                keptFirst_ = i + 1;
                continue;
            }
            break;
        }
        kept_.emplace_back(bytes);
    }
}

std::optional<QString> PageViewAccessibleEvents::KeptText(int first, int count) const {
    if (first < keptFirst_ || first + count > keptFirst_ + static_cast<int>(kept_.size())) {
        return std::nullopt;
    }
    QString text;
    for (int i = first; i < first + count; ++i) {
        if (i > first) text += u'\n';
        text += FromWindows1250(kept_[static_cast<std::size_t>(i - keptFirst_)]);
    }
    return text;
}

void PageViewAccessibleEvents::TellCaret() {
    if (!Active()) return;
    if (!started_) {
        Start();
        return;
    }
    const MemoryEditingArea& area = *view_->Area();
    const TextPlace low = std::min(view_->Caret(), view_->Anchor());
    const TextPlace high = std::max(view_->Caret(), view_->Anchor());
    const int caret = OffsetOf(area, view_->Caret());
    const int start = OffsetOf(area, low);
    const int end = OffsetOf(area, high);
    // The selection first, then the caret, as the widget tells them.
    // A caret moving with no selection on either side changes none.
    const bool selected = start != end || selectionStart_ != selectionEnd_;
    if (selected && (start != selectionStart_ || end != selectionEnd_)) {
        QAccessibleTextSelectionEvent event(view_, start, end);
        event.setCursorPosition(caret);
        Send(event);
    }
    selectionStart_ = start;
    selectionEnd_ = end;
    if (caret != caret_) {
        caret_ = caret;
        QAccessibleTextCursorEvent event(view_, caret);
        Send(event);
    }
    KeepLinesAroundCaret();
}

void PageViewAccessibleEvents::TellEdit(int first, int removed, int inserted) {
    if (!Active()) {
        Forget();
        return;
    }
    if (!started_) {
        Start();
        return;
    }
    const MemoryEditingArea& area = *view_->Area();
    const int oldAll = area.AllLinesCount() - inserted + removed;
    // What went out and what came in, from the start of line `first`. Lines
    // put in or taken out whole take a line break with them: the one behind
    // them, or at the text's end the one in front.
    int position = LineStart(area, std::min(first, area.AllLinesCount() - 1));
    std::optional<QString> gone = removed == 0 ? QString() : KeptText(first, removed);
    QString come = LinesText(area, first, inserted);
    if (removed == 0 || inserted == 0) {
        QString* whole = removed == 0 ? &come : (gone ? &*gone : nullptr);
        const bool atEnd =
            removed == 0 ? first + inserted == area.AllLinesCount() : first + removed == oldAll;
        if (atEnd) {
            // Behind the line in front, the last one left.
            position =
                LineStart(area, first - 1) + static_cast<int>(area.Strings(first - 1).size());
            if (whole) whole->prepend(u'\n');
        } else if (whole) {
            *whole += u'\n';
        }
    }
    if (gone) {
        // Known on both sides: only the characters that differ.
        int same = 0;
        const int shorter = std::min(gone->size(), come.size());
        while (same < shorter && gone->at(same) == come.at(same)) ++same;
        int sameEnd = 0;
        while (sameEnd < shorter - same &&
               gone->at(gone->size() - 1 - sameEnd) == come.at(come.size() - 1 - sameEnd)) {
            ++sameEnd;
        }
        *gone = gone->mid(same, gone->size() - same - sameEnd);
        come = come.mid(same, come.size() - same - sameEnd);
        position += same;
        characters_ += static_cast<int>(come.size() - gone->size());
    } else {
        // Known by its length alone, told in spaces as the widget tells it.
        const int now = CharacterCount(area);
        gone = QString(std::max(characters_ - (now - static_cast<int>(come.size())), 0), u' ');
        characters_ = now;
    }
    if (!gone->isEmpty() && !come.isEmpty()) {
        QAccessibleTextUpdateEvent event(view_, position, *gone, come);
        Send(event);
    } else if (!gone->isEmpty()) {
        QAccessibleTextRemoveEvent event(view_, position, *gone);
        Send(event);
    } else if (!come.isEmpty()) {
        QAccessibleTextInsertEvent event(view_, position, come);
        Send(event);
    }
    // The caret and the selection where the edit left them, and the lines
    // around the caret read anew.
    kept_.clear();
    TellCaret();
}

void PageViewAccessibleEvents::TellNewArea() {
    if (!Active()) {
        Forget();
        return;
    }
    const bool known = started_;
    const int gone = characters_;
    Start();
    if (!started_ || !known) return;
    const MemoryEditingArea& area = *view_->Area();
    QAccessibleTextUpdateEvent event(view_, 0, QString(gone, u' '),
                                     LinesText(area, 0, area.AllLinesCount()));
    Send(event);
}
