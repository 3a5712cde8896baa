#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/edit_history.h"
#include "text/line_change_observer.h"
#include "view/row_breaking.h"
#include "view/text_rows.h"

class QMenu;
class QPainter;

namespace palvero {
class MemoryEditingArea;
}

// The editing area drawn by ourselves: a view of the core's line store that
// paints only the rows on the screen, each Windows-1250 byte one cell of the
// monospaced font, rows broken at the view's width as the window's
// QPlainTextEdit breaks them, and the vertical scroll bar counting rows. It
// has a caret and a selection, moved by keys and the mouse as in that widget,
// and edits as PageTextEdit does: character keys through the typing hook,
// deletion keys, the clipboard and the X11 primary selection, undo and redo
// in the same steps, kept in the core's EditHistory.
//
// The view follows the store's edits as one of its line-change observers:
// give it the area with SetArea().
class PageView : public QAbstractScrollArea, public palvero::LineChangeObserver {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // Shows `area` (nullptr for none) from its start; the area must outlive
    // the view or be taken off first.
    void SetArea(palvero::MemoryEditingArea* area);
    // How rows break; the window decides, as it does for its widget today.
    void SetRowWrap(palvero::RowWrap wrap);

    palvero::TextPlace Caret() const { return caret_; }
    palvero::TextPlace Anchor() const { return anchor_; }
    bool HasSelection() const { return caret_ != anchor_; }
    // Puts the caret at `place` (clamped to the text), keeping the anchor
    // where it is when `keepAnchor`, and scrolls it into view.
    void SetCaret(palvero::TextPlace place, bool keepAnchor = false);
    void SelectAll();
    // Scrolls the caret's row into view.
    void EnsureCaretVisible();
    // The margin kept left of the rows and above the first, in pixels.
    int Margin() const { return margin_; }
    // Scrolls so that `line` is the top row, as far as the rows reach.
    void ShowLineAtTop(int line);

    // The geometry the view paints with, in the viewport's pixels.
    int CellsPerRow() const;
    qreal CellWidth() const { return cellWidth_; }
    int RowHeight() const { return rowHeight_; }
    // The top row (the scroll bar's value) and the rows a page scrolls.
    std::int64_t TopRow() const;
    int PageRows() const;
    // Where cell (row on the screen, column) lies; rows count from the top
    // row shown.
    QRect CellRect(int screenRow, int column) const;
    QRect CaretRect() const;
    // Where the caret would stand at `place`; empty off the screen.
    QRect PlaceRect(palvero::TextPlace place) const;
    bool CaretShown() const { return caretShown_; }

    void LinesChanged(const palvero::MemoryEditingArea& area, int first, int removed,
                      int inserted) override;

    // What the accessible interface reads and edits: the area shown (nullptr
    // for none) and its rows at the view's width.
    palvero::MemoryEditingArea* Area() const { return area_; }
    palvero::TextRows* Rows() const { return rows_.get(); }
    // Editing, as in PageTextEdit.
    //
    // Runs before a character key (a printable one, Enter, Backspace, each
    // character an input method commits) is applied, with the area's caret
    // at the lower end of the selection; `applyKey` applies the key where
    // the caret then is (replacing the selection if the hook moved nothing).
    // Everything the hook does is one undo step with the key. Without a
    // hook the key just applies.
    std::function<void(const std::function<void()>& applyKey)> onKeyPress;
    // Runs the program's edits of the area as one undo step; the caret then
    // goes where they left the area's caret, if they moved it.
    void RunAsOneStep(const std::function<void()>& edits);
    // A new text: nothing before it can be undone. `newText`, if given,
    // puts it in and is not recorded.
    void ForgetHistory(const std::function<void()>& newText = {});
    bool CanUndo() const { return history_ && history_->CanUndo(); }
    bool CanRedo() const { return history_ && history_->CanRedo(); }
    std::size_t UndoSteps() const { return history_ ? history_->UndoSteps() : 0; }
    // Replaces [from, to) by `text`, cut down to Windows-1250, as one step,
    // as a paste does: the operator's edit, the caret behind it.
    void ReplaceAsOneStep(palvero::TextPlace from, palvero::TextPlace to, const QString& text);
    // Words underlined with a red wavy line (the spelling check's), by line
    // and sorted. They are no part of the text: no edit, no undo step. An
    // edit drops those of the lines it replaced and moves those below.
    struct Underline {
        int line = 0;
        int start = 0;
        int length = 0;
        friend auto operator<=>(const Underline&, const Underline&) = default;
    };
    void SetUnderlines(std::vector<Underline> underlines);
    const std::vector<Underline>& Underlines() const { return underlines_; }
    // The selected text as the clipboard takes it, line breaks as "\n".
    QString SelectedText() const;
    // The widget's own context menu, Qt's items with Qt's texts: undo, redo,
    // cut, copy, paste, delete, select all. The caller owns it.
    QMenu* CreateStandardContextMenu();
    // Runs before the context menu shows, with the place it was asked for
    // (the click's, or the caret's from the keyboard), to put items of its
    // own first (the spelling suggestions).
    std::function<void(QMenu& menu, palvero::TextPlace place)> onContextMenu;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void undoStep();
    void redoStep();
    void copy();
    void cut();
    void paste();
    void deleteSelection();

signals:
    // The caret or the anchor moved.
    void caretMoved();
    // The view followed an edit of the store, told as LinesChanged tells it.
    void linesChanged(int first, int removed, int inserted);
    // SetArea() showed another area, or none.
    void areaChanged();
    // As PageTextEdit's: a key was released, or an input method's text went
    // in; a mouse button was released over the text.
    void keyReleased();
    void mouseReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Dragging text (page_view_drag.cpp): a press inside the selection may
    // start a drag of it.
    bool MayStartDrag(QPoint point);
    void StartDrag();
    // The place a drop would put text at, drawn as a caret; none to hide it.
    void ShowDropPlace(std::optional<palvero::TextPlace> place);

    // Editing (page_view_editing.cpp).
    // The editing keys; false for keys that edit nothing.
    bool EditByKey(const QKeyEvent& event);
    // Each character as a key of its own, through the typing hook.
    void TypeCharacters(const QString& characters);
    void ApplyKeyCharacter(QChar key);
    // Replaces [from, to) by Windows-1250 bytes, "\n" a line break, in one
    // edit of the lines it touches; the caret ends behind them.
    void Replace(palvero::TextPlace from, palvero::TextPlace to, std::string_view bytes);
    void ReplaceSelection(std::string_view bytes);
    // Puts text in at the selection as one step, cut down to Windows-1250.
    void InsertAsOneStep(const QString& text);
    palvero::EditHistory::Selection CurrentSelection() const;
    void ShowSelection(const palvero::EditHistory::Selection& selection);
    // The area's caret follows the lower end of the selection, as the page
    // logic reads it, at every move of the view's caret.
    void ShowCaretToArea();
    // The selection, for the X11 primary selection where there is one.
    void OfferSelection();
    // A middle click pastes the primary selection at the click.
    void PasteSelectionAt(QPoint point);
    // The text an input method is composing, drawn at the caret.
    void PaintComposition(QPainter& painter);
    // The underlines of row `span` on the screen row at `y`.
    void PaintUnderlines(QPainter& painter, const palvero::RowSpan& span, int y);

    // The font's cell and row, and the rows at the view's width, anew.
    void MeasureFont();
    void LayOutRows();
    void UpdateScrollBar();
    void ScrollToRow(std::int64_t row);
    // Counts the rows of the lines on the screen, as painting them would.
    void MeasureScreen();
    // The caret moved: the old and new caret rows and any selection change
    // are repainted, the blink restarts.
    void MoveCaret(palvero::TextPlace place, bool keepAnchor, bool keepColumn = false);
    palvero::TextPlace Clamped(palvero::TextPlace place) const;
    std::int64_t GlobalRowOf(palvero::TextPlace place);
    // The column on the screen of a place in its row, as far as the row's
    // cells reach.
    int ScreenColumn(palvero::TextPlace place);
    // The margin above the first row on the screen.
    int TopOffset() const;
    // The place a vertical move to global `row` reaches at cell `column`.
    palvero::TextPlace PlaceInRow(std::int64_t row, int column);
    // The place under a point of the viewport.
    palvero::TextPlace PlaceAt(QPoint point);
    // Caret moves by keys; false for keys that are no move.
    bool MoveByKey(const QKeyEvent& event);
    void MoveByPage(bool down, bool keepAnchor);
    palvero::TextPlace NextWord(palvero::TextPlace place) const;
    palvero::TextPlace PreviousWord(palvero::TextPlace place) const;
    palvero::TextPlace NextCharacter(palvero::TextPlace place) const;
    palvero::TextPlace PreviousCharacter(palvero::TextPlace place) const;
    palvero::TextPlace EndOfText() const;
    void RestartBlink();
    // Extends the selection to the drag's point and starts or stops the
    // scrolling at the edges.
    void DragTo(QPoint point);
    // A drag on from a double click, at `place` under viewport x `x`.
    void ExtendByWords(palvero::TextPlace place, int x);
    // The bytes a double click at `place` selects.
    std::pair<palvero::TextPlace, palvero::TextPlace> WordAt(palvero::TextPlace place) const;
    void UpdateCaretRow();
    int LineLength(int line) const;

    palvero::MemoryEditingArea* area_ = nullptr;
    std::unique_ptr<palvero::TextRows> rows_;
    palvero::RowWrap wrap_ = palvero::RowWrap::AtSpacesOrAnywhere;
    qreal cellWidth_ = 1;
    int rowHeight_ = 1;
    qreal ascent_ = 0;
    // The widget's document margin, kept left and right of the rows and
    // above the first.
    int margin_ = 4;
    palvero::TextPlace caret_;
    palvero::TextPlace anchor_;
    // The cell a run of vertical moves keeps to; -1 when the next one takes
    // the caret's own.
    int wantedColumn_ = -1;
    bool caretShown_ = false;
    QBasicTimer blink_;
    bool selecting_ = false;
    // While a drag is above or below the rows, the view scrolls a row a
    // tick, faster the farther the mouse is, as the widget does.
    QBasicTimer autoScroll_;
    QPoint dragPoint_;
    // The word a double click selected, while a drag goes on from it.
    std::optional<std::pair<palvero::TextPlace, palvero::TextPlace>> doubleClickedWord_;
    // A click this soon after a double click, near it, is a triple click.
    QBasicTimer tripleClick_;
    QPoint tripleClickPoint_;
    std::unique_ptr<palvero::EditHistory> history_;
    // Counts the store's edits, so that a key knows whether the typing
    // hook changed the text before it.
    std::uint64_t editsSeen_ = 0;
    QString composing_;
    std::vector<Underline> underlines_;
    // A press inside the selection: a drag of it if the mouse moves far
    // enough, else a click where it was pressed.
    bool mayDrag_ = false;
    QPoint pressPoint_;
    std::optional<palvero::TextPlace> dropPlace_;
    // The text dragged out of this view was dropped back into it.
    bool droppedHere_ = false;
};
