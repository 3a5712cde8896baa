#include "page_view.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <climits>

#include "page_view_accessible.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"
#include "view/word_stops.h"

using palvero::RowSpan;
using palvero::TextPlace;

namespace {

// The characters the widget's End key steps back over at a row's end.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\xA0';
}

}  // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Text dragged in arrives at the viewport.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    // A new blink period set on the desktop while the program runs.
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
            &PageView::RestartBlink);
    MeasureFont();
    // Before anything asks Qt for the view's accessible interface, which it
    // then keeps.
    InstallPageViewAccessibility();
    // Read out as the window's widget is.
    setAccessibleName(QStringLiteral("Tekst"));
    new PageViewAccessibleEvents(this);
}

PageView::~PageView() {
    history_.reset();
    if (area_ != nullptr) area_->RemoveObserver(this);
}

void PageView::SetArea(palvero::MemoryEditingArea* area) {
    history_.reset();
    if (area_ != nullptr) area_->RemoveObserver(this);
    area_ = area;
    rows_.reset();
    caret_ = anchor_ = {};
    wantedColumn_ = -1;
    if (area_ != nullptr) {
        area_->AddObserver(this);
        history_ = std::make_unique<palvero::EditHistory>(*area_);
        rows_ = std::make_unique<palvero::TextRows>(*area_);
        rows_->Reset(CellsPerRow(), wrap_);
    }
    verticalScrollBar()->setValue(0);
    UpdateScrollBar();
    viewport()->update();
    emit areaChanged();
}

void PageView::SetRowWrap(palvero::RowWrap wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    LayOutRows();
}

void PageView::MeasureFont() {
    const QFont shown = font();
    cellWidth_ = std::max<qreal>(QFontMetricsF(shown).horizontalAdvance(QLatin1Char('x')), 1);
    // A row is as high as the widget's text layout makes one, leading
    // included, which rounds the font's ascent and descent.
    QTextLayout layout(QStringLiteral("x"), shown);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    layout.endLayout();
    rowHeight_ = std::max(qCeil(line.height()), 1);
    ascent_ = line.ascent();
}

int PageView::CellsPerRow() const {
    // The widget's rows are its width less a margin on both sides; a row
    // holds the characters whose advances fit in that.
    const qreal room = viewport()->width() - 2 * margin_;
    return std::max(1, static_cast<int>(std::floor(room / cellWidth_ + 1e-9)));
}

std::int64_t PageView::TopRow() const {
    return verticalScrollBar()->value();
}

int PageView::PageRows() const {
    // As the widget counts a page: rows that fit whole below the top margin.
    return std::max(1, (viewport()->height() - margin_ - 1) / rowHeight_);
}

int PageView::TopOffset() const {
    // The margin above the text scrolls away with the first row.
    return TopRow() == 0 ? margin_ : 0;
}

QRect PageView::CellRect(int screenRow, int column) const {
    const int left = margin_ + qRound(column * cellWidth_);
    const int right = margin_ + qRound((column + 1) * cellWidth_);
    return QRect(left, TopOffset() + screenRow * rowHeight_, right - left, rowHeight_);
}

void PageView::LayOutRows() {
    if (!rows_) return;
    const int width = CellsPerRow();
    if (width == rows_->Width() && wrap_ == rows_->Wrap()) return;
    // The top line stays at the top.
    const int topLine = rows_->TotalRows() > 0 ? rows_->RowAt(TopRow()).line : 0;
    rows_->Reset(width, wrap_);
    UpdateScrollBar();
    ScrollToRow(rows_->FirstRowOf(topLine));
    viewport()->update();
}

void PageView::UpdateScrollBar() {
    const std::int64_t total = rows_ ? rows_->TotalRows() : 0;
    const int page = PageRows();
    const std::int64_t top = std::max<std::int64_t>(0, total - page);
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::int64_t>(top, INT_MAX)));
    verticalScrollBar()->setPageStep(page);
}

void PageView::ScrollToRow(std::int64_t row) {
    verticalScrollBar()->setValue(static_cast<int>(std::clamp<std::int64_t>(
        row, verticalScrollBar()->minimum(), verticalScrollBar()->maximum())));
}

void PageView::scrollContentsBy(int, int) {
    viewport()->update();
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    LayOutRows();
    UpdateScrollBar();
}

void PageView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureFont();
        LayOutRows();
        UpdateScrollBar();
        viewport()->update();
    }
}

int PageView::LineLength(int line) const {
    return static_cast<int>(area_->Strings(line).size());
}

TextPlace PageView::EndOfText() const {
    const int last = area_->AllLinesCount() - 1;
    return {last, LineLength(last)};
}

TextPlace PageView::Clamped(TextPlace place) const {
    if (area_ == nullptr) return {};
    place.line = std::clamp(place.line, 0, area_->AllLinesCount() - 1);
    place.column = std::clamp(place.column, 0, LineLength(place.line));
    return place;
}

std::int64_t PageView::GlobalRowOf(TextPlace place) {
    return rows_->GlobalRow(rows_->RowOfPlace(place));
}

int PageView::ScreenColumn(TextPlace place) {
    return place.column - static_cast<int>(rows_->RowOfPlace(place).start);
}

TextPlace PageView::PlaceInRow(std::int64_t row, int column) {
    const RowSpan span = rows_->RowAt(row);
    const std::size_t at = span.start + static_cast<std::size_t>(std::max(column, 0));
    // Past the end of a row that is not its line's last, the widget stops
    // in front of the row's last character (the space the row broke at).
    if (at >= span.end && !span.lastInLine) return {span.line, static_cast<int>(span.end) - 1};
    return {span.line, static_cast<int>(std::min(at, span.end))};
}

TextPlace PageView::PlaceAt(QPoint point) {
    const int offset = point.y() - TopOffset();
    const int screenRow = offset < 0 ? -1 : offset / rowHeight_;
    const std::int64_t row =
        std::clamp<std::int64_t>(TopRow() + screenRow, 0, rows_->TotalRows() - 1);
    // The nearest place between two cells.
    const int column = static_cast<int>(std::floor((point.x() - margin_) / cellWidth_ + 0.5));
    return PlaceInRow(row, column);
}

QRect PageView::CaretRect() const {
    return PlaceRect(caret_);
}

QRect PageView::PlaceRect(TextPlace place) const {
    if (!rows_) return {};
    const RowSpan span = rows_->RowOfPlace(place);
    const std::int64_t screenRow = rows_->GlobalRow(span) - TopRow();
    if (screenRow < 0 || screenRow > viewport()->height() / rowHeight_ + 1) return {};
    // Spaces hanging past the edge put the caret at the edge.
    const int column = std::min(place.column - static_cast<int>(span.start), rows_->Width());
    const QRect cell = CellRect(static_cast<int>(screenRow), column);
    return QRect(cell.left(), cell.top(), 1, rowHeight_);
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    painter.fillRect(dirty, palette().color(QPalette::Base));
    if (!rows_) return;
    const std::int64_t rowsBefore = rows_->TotalRows();
    const std::int64_t top = TopRow();
    const int firstShown = std::max(0, (dirty.top() - TopOffset()) / rowHeight_);
    const int lastShown = std::max(0, (dirty.bottom() - TopOffset()) / rowHeight_);
    const TextPlace low = std::min(caret_, anchor_);
    const TextPlace high = std::max(caret_, anchor_);
    const QColor text = palette().color(QPalette::Text);
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::HighlightedText);
    painter.setFont(font());
    for (int screenRow = firstShown; screenRow <= lastShown; ++screenRow) {
        const std::int64_t row = top + screenRow;
        if (row >= rows_->TotalRows()) break;
        const RowSpan span = rows_->RowAt(row);
        const std::string_view bytes =
            area_->Strings(span.line).substr(span.start, span.end - span.start);
        const QString shown = FromWindows1250(bytes);
        const int y = TopOffset() + screenRow * rowHeight_;
        const QPointF baseline(margin_, y + ascent_);
        painter.setPen(text);
        painter.drawText(baseline, shown);
        PaintUnderlines(painter, span, y);
        // The selected cells of this row, drawn again in the selection's
        // colours.
        const int rowStart = static_cast<int>(span.start);
        // Spaces a row broke at are not selected on the screen, as in the
        // widget.
        int rowEnd = static_cast<int>(span.end);
        while (!span.lastInLine && rowEnd > rowStart && bytes[rowEnd - rowStart - 1] == ' ') {
            --rowEnd;
        }
        int from = rowEnd;
        int to = rowStart;
        if (low.line < span.line || (low.line == span.line && low.column <= rowStart)) {
            from = rowStart;
        } else if (low.line == span.line) {
            from = low.column;
        }
        if (high.line > span.line || (high.line == span.line && high.column >= rowEnd)) {
            to = rowEnd;
        } else if (high.line == span.line) {
            to = high.column;
        }
        // A selection going on past the line's end shows its line break as
        // a quarter of a row's height, as the widget does.
        const bool breakSelected =
            span.lastInLine && high.line > span.line &&
            (low.line < span.line || (low.line == span.line && low.column <= rowEnd));
        if (low == high || (from >= to && !breakSelected)) continue;
        // The widget fills the selection as a path of unrounded rectangles
        // and clips the selected text to it; the same path gives the same
        // pixels.
        qreal left = margin_ + (from - rowStart) * cellWidth_;
        qreal right = margin_ + std::max(to - rowStart, from - rowStart) * cellWidth_;
        // A row the selection starts or ends in is filled out to whole
        // pixels; a row selected whole is not.
        const bool startsHere = low.line == span.line && low.column >= rowStart;
        const bool endsHere = high.line == span.line && high.column <= rowEnd;
        if (startsHere || endsHere) {
            left = std::floor(left);
            right = std::ceil(right);
        }
        QPainterPath selected;
        selected.setFillRule(Qt::WindingFill);
        selected.addRect(QRectF(left, y, right - left, rowHeight_));
        if (breakSelected) {
            // From the row's unrounded end.
            const qreal rowRight = margin_ + (rowEnd - rowStart) * cellWidth_;
            selected.addRect(QRectF(rowRight, y, rowHeight_ / 4.0, rowHeight_));
        }
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(highlight);
        painter.drawPath(selected);
        painter.setClipPath(selected, Qt::IntersectClip);
        painter.setPen(highlightedText);
        painter.drawText(baseline, shown);
        painter.restore();
    }
    PaintComposition(painter);
    if (caretShown_) painter.fillRect(CaretRect(), text);
    if (dropPlace_) painter.fillRect(PlaceRect(*dropPlace_), text);
    // Showing a line may have counted its rows anew.
    if (rows_->TotalRows() != rowsBefore) {
        QMetaObject::invokeMethod(this, &PageView::UpdateScrollBar, Qt::QueuedConnection);
    }
}

void PageView::SetUnderlines(std::vector<Underline> underlines) {
    if (underlines == underlines_) return;
    underlines_ = std::move(underlines);
    viewport()->update();
}

void PageView::PaintUnderlines(QPainter& painter, const RowSpan& span, int y) {
    auto mark =
        std::lower_bound(underlines_.begin(), underlines_.end(), Underline{span.line, 0, 0});
    if (mark == underlines_.end() || mark->line != span.line) return;
    // A wave as Qt draws a spelling mark: a period of four pixels, one up
    // and one down, on the font's underline.
    const qreal base = y + ascent_ + QFontMetricsF(font()).underlinePos();
    painter.save();
    painter.setPen(QPen(Qt::red, 1));
    painter.setRenderHint(QPainter::Antialiasing);
    for (; mark != underlines_.end() && mark->line == span.line; ++mark) {
        const int from = std::max(mark->start, static_cast<int>(span.start));
        const int to = std::min(mark->start + mark->length, static_cast<int>(span.end));
        if (from >= to) continue;
        const qreal left = margin_ + (from - static_cast<int>(span.start)) * cellWidth_;
        const qreal right = margin_ + (to - static_cast<int>(span.start)) * cellWidth_;
        QPainterPath wave(QPointF(left, base));
        for (qreal x = left; x < right; x += 2) {
            wave.lineTo(std::min(x + 2, right),
                        base + (static_cast<int>((x - left) / 2) % 2 ? -1 : 1));
        }
        painter.drawPath(wave);
    }
    painter.restore();
}

void PageView::LinesChanged(const palvero::MemoryEditingArea& area, int first, int removed,
                            int inserted) {
    // Underlines of the replaced lines go (the check finds them again);
    // those below move with their lines.
    if (!underlines_.empty()) {
        std::erase_if(underlines_, [&](const Underline& u) {
            return u.line >= first && u.line < first + removed;
        });
        for (Underline& u : underlines_) {
            if (u.line >= first + removed) u.line += inserted - removed;
        }
    }
    // Told after the edit: the text is new but the map still old, so the
    // top is found by the map alone.
    ++editsSeen_;
    const palvero::RowMap::RowPlace top = rows_->PlaceOfRow(TopRow());
    const std::int64_t firstRow = rows_->FirstRowOf(first);
    rows_->LinesChanged(area, first, removed, inserted);
    // The caret and anchor: behind the edit they move with their lines; in
    // it they go where the edit left the area's caret.
    for (TextPlace* place : {&caret_, &anchor_}) {
        if (place->line >= first + removed) {
            place->line += inserted - removed;
        } else if (place->line >= first) {
            const int offset = area.SelStart();
            const int line = area.LineFromChar(offset);
            *place = {line, offset - area.LineIndex(line)};
        }
    }
    wantedColumn_ = -1;
    UpdateScrollBar();
    // An edit above the screen keeps the lines shown where they were.
    if (first + removed <= top.line) {
        ScrollToRow(rows_->FirstRowOf(top.line + inserted - removed) + top.rowInLine);
    }
    // Only the rows from the edit down change on the screen.
    const std::int64_t fromScreenRow = std::max<std::int64_t>(0, firstRow - TopRow());
    if (fromScreenRow * rowHeight_ < viewport()->height()) {
        const int y = TopOffset() + static_cast<int>(fromScreenRow) * rowHeight_;
        viewport()->update(QRect(0, y, viewport()->width(), viewport()->height() - y));
    }
    emit linesChanged(first, removed, inserted);
}

void PageView::SetCaret(TextPlace place, bool keepAnchor) {
    if (!rows_) return;
    MoveCaret(Clamped(place), keepAnchor);
}

void PageView::SelectAll() {
    if (!rows_) return;
    anchor_ = {};
    MoveCaret(EndOfText(), true);
    viewport()->update();
    OfferSelection();
}

void PageView::ShowLineAtTop(int line) {
    if (!rows_) return;
    line = std::clamp(line, 0, area_->AllLinesCount() - 1);
    // Counting the rows shown may make more rows below: scroll again.
    for (int pass = 0; pass < 2; ++pass) {
        ScrollToRow(rows_->FirstRowOf(line));
        MeasureScreen();
    }
}

void PageView::MoveCaret(TextPlace place, bool keepAnchor, bool keepColumn) {
    const std::int64_t top = TopRow();
    std::int64_t fromRow = std::min(GlobalRowOf(caret_), GlobalRowOf(anchor_));
    std::int64_t toRow = std::max(GlobalRowOf(caret_), GlobalRowOf(anchor_));
    caret_ = place;
    if (!keepAnchor) anchor_ = place;
    if (!keepColumn) wantedColumn_ = -1;
    fromRow = std::min({fromRow, GlobalRowOf(caret_), GlobalRowOf(anchor_)});
    toRow = std::max({toRow, GlobalRowOf(caret_), GlobalRowOf(anchor_)});
    EnsureCaretVisible();
    ShowCaretToArea();
    if (TopRow() == top) {
        // Only the rows the caret and the selection left or reached.
        const std::int64_t first = std::max<std::int64_t>(fromRow - top, 0);
        const std::int64_t last = std::min<std::int64_t>(toRow - top, PageRows() + 1);
        if (first <= last) {
            const int y = TopOffset() + static_cast<int>(first) * rowHeight_;
            viewport()->update(
                QRect(0, y, viewport()->width(), static_cast<int>(last - first + 1) * rowHeight_));
        }
    }
    RestartBlink();
    // An input method's window follows the caret.
    updateMicroFocus();
    emit caretMoved();
}

void PageView::MeasureScreen() {
    for (int screenRow = 0; screenRow <= PageRows(); ++screenRow) {
        if (TopRow() + screenRow < rows_->TotalRows()) rows_->RowAt(TopRow() + screenRow);
    }
    UpdateScrollBar();
}

void PageView::EnsureCaretVisible() {
    if (!rows_) return;
    // Lines are counted as they are shown, which can move the caret's row:
    // the screen is counted before the caret is placed on it, and again
    // where it lands (twice is enough: lines once counted stay counted).
    for (int pass = 0; pass < 3; ++pass) {
        MeasureScreen();
        const std::int64_t row = GlobalRowOf(caret_);
        const std::int64_t top = TopRow();
        if (row < top) {
            ScrollToRow(row);
        } else if (row >= top + PageRows()) {
            ScrollToRow(row - PageRows() + 1);
        } else {
            break;
        }
    }
}

TextPlace PageView::NextCharacter(TextPlace place) const {
    if (place.column < LineLength(place.line)) return {place.line, place.column + 1};
    if (place.line + 1 < area_->AllLinesCount()) return {place.line + 1, 0};
    return place;
}

TextPlace PageView::PreviousCharacter(TextPlace place) const {
    if (place.column > 0) return {place.line, place.column - 1};
    if (place.line > 0) return {place.line - 1, LineLength(place.line - 1)};
    return place;
}

TextPlace PageView::NextWord(TextPlace place) const {
    const std::string_view line = area_->Strings(place.line);
    if (static_cast<std::size_t>(place.column) >= line.size()) return NextCharacter(place);
    return {place.line, static_cast<int>(palvero::NextWordStop(line, place.column))};
}

TextPlace PageView::PreviousWord(TextPlace place) const {
    if (place.column == 0) return PreviousCharacter(place);
    const std::string_view line = area_->Strings(place.line);
    return {place.line, static_cast<int>(palvero::PreviousWordStop(line, place.column))};
}

bool PageView::MoveByKey(const QKeyEvent& event) {
    enum class Move {
        NextCharacter,
        PreviousCharacter,
        NextWord,
        PreviousWord,
        NextRow,
        PreviousRow,
        StartOfRow,
        EndOfRow,
        StartOfText,
        EndOfText,
        NextPage,
        PreviousPage,
    };
    struct Binding {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        Move what;
    };
    static constexpr Binding kBindings[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Move::NextCharacter},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
         Move::PreviousCharacter},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Move::NextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Move::PreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Move::NextRow},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Move::PreviousRow},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Move::StartOfRow},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Move::EndOfRow},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
         Move::StartOfText},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Move::EndOfText},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Move::NextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Move::PreviousPage},
    };
    const Binding* found = nullptr;
    bool keepAnchor = false;
    for (const Binding& binding : kBindings) {
        if (event.matches(binding.move)) {
            found = &binding;
        } else if (event.matches(binding.select)) {
            found = &binding;
            keepAnchor = true;
        }
        if (found) break;
    }
    if (!found) return false;
    const TextPlace low = std::min(caret_, anchor_);
    const TextPlace high = std::max(caret_, anchor_);
    switch (found->what) {
        case Move::NextCharacter:
            // Without Shift a selection ends at its own end.
            MoveCaret(!keepAnchor && HasSelection() ? high : NextCharacter(caret_), keepAnchor);
            break;
        case Move::PreviousCharacter:
            MoveCaret(!keepAnchor && HasSelection() ? low : PreviousCharacter(caret_), keepAnchor);
            break;
        case Move::NextWord:
            MoveCaret(NextWord(caret_), keepAnchor);
            break;
        case Move::PreviousWord:
            MoveCaret(PreviousWord(caret_), keepAnchor);
            break;
        case Move::NextRow:
        case Move::PreviousRow: {
            // The column kept over a run of vertical moves; none past either
            // end of the text.
            const std::int64_t row = GlobalRowOf(caret_) + (found->what == Move::NextRow ? 1 : -1);
            if (row < 0 || row >= rows_->TotalRows()) break;
            if (wantedColumn_ < 0) wantedColumn_ = ScreenColumn(caret_);
            MoveCaret(PlaceInRow(row, wantedColumn_), keepAnchor, true);
            break;
        }
        case Move::StartOfRow:
            MoveCaret({caret_.line, static_cast<int>(rows_->RowOfPlace(caret_).start)}, keepAnchor);
            break;
        case Move::EndOfRow: {
            // The widget stops in front of the space a row broke at, and at
            // the next row's start when it broke inside a word.
            const RowSpan span = rows_->RowOfPlace(caret_);
            int end = static_cast<int>(span.end);
            if (!span.lastInLine && IsSpace(area_->Strings(span.line)[span.end - 1])) --end;
            MoveCaret({caret_.line, end}, keepAnchor);
            break;
        }
        case Move::StartOfText:
            MoveCaret({}, keepAnchor);
            break;
        case Move::EndOfText:
            MoveCaret(EndOfText(), keepAnchor);
            break;
        case Move::NextPage:
        case Move::PreviousPage:
            MoveByPage(found->what == Move::NextPage, keepAnchor);
            break;
    }
    return true;
}

void PageView::MoveByPage(bool down, bool keepAnchor) {
    MeasureScreen();
    const std::int64_t top = TopRow();
    const int page = PageRows();
    if (down && top + page >= rows_->TotalRows()) {
        // The text's last row is on the screen: to the text's end.
        MoveCaret(EndOfText(), keepAnchor);
        return;
    }
    if (!down && top * rowHeight_ <= viewport()->height()) {
        // A page up reaches the text's start.
        MoveCaret({}, keepAnchor);
        return;
    }
    // The screen moves a page and the caret with it, keeping its place on
    // the screen and its column.
    const std::int64_t caretRow = GlobalRowOf(caret_);
    const int column = wantedColumn_ >= 0 ? wantedColumn_ : ScreenColumn(caret_);
    ScrollToRow(down ? top + page : top - page);
    const std::int64_t moved = TopRow() - top;
    const std::int64_t row = std::clamp<std::int64_t>(caretRow + moved, 0, rows_->TotalRows() - 1);
    wantedColumn_ = column;
    MoveCaret(PlaceInRow(row, column), keepAnchor, true);
}

void PageView::keyPressEvent(QKeyEvent* event) {
    if (rows_ && event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        event->accept();
        return;
    }
    if (rows_ && EditByKey(*event)) {
        event->accept();
        return;
    }
    if (rows_ && MoveByKey(*event)) {
        if (HasSelection()) OfferSelection();
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PageView::mousePressEvent(QMouseEvent* event) {
    if (!rows_ || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    doubleClickedWord_.reset();
    const QPoint point = event->position().toPoint();
    if (tripleClick_.isActive() &&
        (point - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        // A third click selects the whole line with its line break.
        tripleClick_.stop();
        const TextPlace place = PlaceAt(point);
        anchor_ = {place.line, 0};
        MoveCaret(
            place.line + 1 < area_->AllLinesCount() ? TextPlace{place.line + 1, 0} : EndOfText(),
            true);
        selecting_ = false;
        return;
    }
    if (!(event->modifiers() & Qt::ShiftModifier) && MayStartDrag(point)) {
        mayDrag_ = true;
        pressPoint_ = point;
        return;
    }
    MoveCaret(PlaceAt(point), (event->modifiers() & Qt::ShiftModifier) != 0);
    selecting_ = true;
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
    if (mayDrag_ && (event->buttons() & Qt::LeftButton)) {
        if ((event->position().toPoint() - pressPoint_).manhattanLength() >=
            QApplication::startDragDistance()) {
            StartDrag();
        }
        return;
    }
    if (!rows_ || !selecting_ || !(event->buttons() & Qt::LeftButton)) return;
    DragTo(event->position().toPoint());
}

void PageView::DragTo(QPoint point) {
    dragPoint_ = point;
    // Past the top or bottom edge the point falls on the row beyond it, and
    // keeping the caret visible scrolls one row.
    const TextPlace place = PlaceAt(point);
    if (doubleClickedWord_) {
        ExtendByWords(place, point.x());
    } else {
        MoveCaret(place, true);
    }
    const int beyond = point.y() < 0 ? -point.y() : point.y() - viewport()->height();
    if (beyond < 0) {
        autoScroll_.stop();
        return;
    }
    // The widget's pace: 4900 / d² milliseconds a row, d the distance past
    // the edge in pixels, at least 7.
    const int distance = std::max(beyond, 7);
    autoScroll_.start(4900 / (distance * distance), this);
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A press inside the selection that dragged nothing is a click.
        if (mayDrag_) MoveCaret(PlaceAt(pressPoint_), false);
        mayDrag_ = false;
        if (selecting_ && HasSelection()) OfferSelection();
        selecting_ = false;
        autoScroll_.stop();
    } else if (event->button() == Qt::MiddleButton && rows_) {
        PasteSelectionAt(event->position().toPoint());
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
    emit mouseReleased();
}

void PageView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!rows_ || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const auto [start, end] = WordAt(PlaceAt(event->position().toPoint()));
    anchor_ = start;
    MoveCaret(end, true);
    // A drag from here selects whole words, the double-clicked one kept.
    doubleClickedWord_ = {anchor_, caret_};
    selecting_ = true;
    tripleClickPoint_ = event->position().toPoint();
    tripleClick_.start(QApplication::doubleClickInterval(), this);
}

void PageView::ExtendByWords(TextPlace place, int x) {
    const auto [clickedStart, clickedEnd] = *doubleClickedWord_;
    if (place >= clickedStart && place <= clickedEnd) {
        anchor_ = clickedStart;
        MoveCaret(clickedEnd, true);
        return;
    }
    // As the widget: the selection reaches the end of the word under the
    // mouse that the mouse is nearer to, from the far end of the clicked
    // word; a mouse beside every word (or a word over two rows) changes
    // nothing.
    const auto [start, end] = WordAt(place);
    const RowSpan row = rows_->RowOfPlace(start);
    if (start == end || rows_->RowOfPlace(end).rowInLine != row.rowInLine) return;
    const qreal startX = margin_ + (start.column - static_cast<int>(row.start)) * cellWidth_;
    const qreal endX = margin_ + (end.column - static_cast<int>(row.start)) * cellWidth_;
    if (x < startX || x > endX) return;
    anchor_ = place < clickedStart ? clickedEnd : clickedStart;
    MoveCaret(x - startX < endX - x ? start : end, true);
}

std::pair<TextPlace, TextPlace> PageView::WordAt(TextPlace place) const {
    const auto [start, end] =
        palvero::WordAround(area_->Strings(place.line), static_cast<std::size_t>(place.column));
    return {{place.line, static_cast<int>(start)}, {place.line, static_cast<int>(end)}};
}

void PageView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

void PageView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    caretShown_ = false;
    UpdateCaretRow();
}

void PageView::RestartBlink() {
    if (!hasFocus()) return;
    // Half the platform's period shown, half hidden; no period, no blinking.
    const int period = QGuiApplication::styleHints()->cursorFlashTime();
    if (period > 0) {
        blink_.start(period / 2, this);
    } else {
        blink_.stop();
    }
    caretShown_ = true;
    UpdateCaretRow();
}

void PageView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
        return;
    }
    if (event->timerId() == autoScroll_.timerId()) {
        if (selecting_ && rows_) {
            DragTo(dragPoint_);
        } else {
            autoScroll_.stop();
        }
        return;
    }
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
    UpdateCaretRow();
}

void PageView::UpdateCaretRow() {
    const QRect caret = CaretRect();
    if (!caret.isEmpty()) viewport()->update(caret.adjusted(-1, 0, 1, 0));
}
