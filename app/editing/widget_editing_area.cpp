#include "widget_editing_area.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "encoding/windows1250.h"
#include "page_text_edit.h"
#include "text_conversion.h"
#include "undo_steps.h"

namespace {

int CountLongLines(const palvero::LineBlock& lines) {
    int count = 0;
    for (const std::string_view line : lines) {
        if (line.size() > kLongestWordWrappedLine) ++count;
    }
    return count;
}

// Lines [first, first + count) of the area.
int CountLongLines(const palvero::EditingArea& area, int first, int count) {
    int long_ = 0;
    for (int i = first; i < first + count; ++i) {
        if (area.Strings(i).size() > kLongestWordWrappedLine) ++long_;
    }
    return long_;
}

// The lines as the document holds them, joined by line feeds.
template <typename LineAt>
QString JoinLines(std::size_t count, LineAt lineAt, std::size_t bytes) {
    QString text(static_cast<qsizetype>(bytes + (count > 0 ? count - 1 : 0)), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) *out++ = QChar(u'\n');
        for (const char byte : lineAt(i)) {
            *out++ = QChar(palvero::Windows1250ToUnicode(static_cast<unsigned char>(byte)));
        }
    }
    return text;
}

QString JoinLines(const palvero::LineBlock& lines) {
    return JoinLines(
        lines.size(), [&lines](std::size_t i) { return lines[i]; }, lines.ByteCount());
}

}  // namespace

// While the program edits the document, its change notifications are not
// the operator's: the mirror already holds the change. The document edit
// block makes all edits inside one undo step. The block starts at the
// widget's caret, which is where undo puts the caret back.
class WidgetEditingArea::ProgramEdit {
public:
    explicit ProgramEdit(WidgetEditingArea& area)
        : area_(area), cursor_(area.widget_->textCursor()) {
        if (area_.programEditDepth_++ == 0) {
            UndoSteps::Of(area_.widget_).StepStarting();
            cursor_.beginEditBlock();
        }
    }
    ~ProgramEdit() {
        if (--area_.programEditDepth_ == 0) {
            // The document reports the block's changes here; they are still ours.
            ++area_.programEditDepth_;
            cursor_.endEditBlock();
            --area_.programEditDepth_;
            // The widget lays the text out only now; its caret can follow.
            if (area_.caretPending_) area_.ShowMirrorCaret();
            UndoSteps::Of(area_.widget_).StepEnded();
        }
    }
    ProgramEdit(const ProgramEdit&) = delete;
    ProgramEdit& operator=(const ProgramEdit&) = delete;

private:
    WidgetEditingArea& area_;
    QTextCursor cursor_;
};

WidgetEditingArea::WidgetEditingArea(QPlainTextEdit* widget)
    : widget_(widget), document_(widget->document()) {
    palvero::LineBlock lines = ReadDocumentLines();
    longLines_ = CountLongLines(lines);
    mirror_.SetAllLines(std::move(lines));
    ShowRowsForLongLines();
    connect(document_, &QTextDocument::contentsChange, this, &WidgetEditingArea::OnContentsChange);
}

void WidgetEditingArea::CountReplacedLines(int first, int count, const palvero::LineBlock& lines) {
    longLines_ += CountLongLines(lines) - CountLongLines(mirror_, first, count);
    // Breaking anywhere must come before the widget sees a long line.
    if (longLines_ > 0) ShowRowsForLongLines();
}

void WidgetEditingArea::ShowRowsForLongLines() {
    const QTextOption::WrapMode mode =
        longLines_ > 0 ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (widget_->wordWrapMode() != mode) widget_->setWordWrapMode(mode);
}

int WidgetEditingArea::DocumentPosition(int line) const {
    return mirror_.LineIndex(line) - line;
}

int WidgetEditingArea::DocumentLength() const {
    return mirror_.TextLength() - (mirror_.AllLinesCount() - 1);
}

void WidgetEditingArea::DropMarksBefore(std::size_t linesComing) {
    if (linesComing >= kLinesThatDropTheMarks && !widget_->extraSelections().isEmpty()) {
        widget_->setExtraSelections({});
    }
}

void WidgetEditingArea::ReplaceDocumentRange(int from, int to, const QString& text) {
    ProgramEdit edit(*this);
    QTextCursor cursor(document_);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    if (text.isEmpty()) {
        cursor.removeSelectedText();
    } else {
        cursor.insertText(text);
    }
}

void WidgetEditingArea::Insert(int i, const std::string& s) {
    const bool lineExists = i >= 0 && i < mirror_.AllLinesCount();
    const int at = lineExists ? DocumentPosition(i) : DocumentLength();
    if (i < 0 || i > mirror_.Count()) {
        mirror_.Insert(i, s);  // raises the index error
        return;
    }
    CountReplacedLines(i, 0, {s});
    mirror_.Insert(i, s);
    const QString text = FromWindows1250(s);
    ReplaceDocumentRange(at, at, lineExists ? text + QChar(u'\n') : QChar(u'\n') + text);
    ShowMirrorCaret();
}

void WidgetEditingArea::Delete(int i) {
    if (i < 0 || i >= mirror_.Count()) {
        mirror_.Delete(i);  // raises the index error
        return;
    }
    const int from = DocumentPosition(i);
    const int to = i + 1 < mirror_.AllLinesCount()
                       ? DocumentPosition(i + 1)
                       : from + static_cast<int>(mirror_.Strings(i).size());
    CountReplacedLines(i, 1, {});
    mirror_.Delete(i);
    ReplaceDocumentRange(from, to, QString());
    ShowRowsForLongLines();
    ShowMirrorCaret();
}

void WidgetEditingArea::Clear() {
    // An empty area stays untouched: while no text is open it is emptied
    // after every edit of the operator, most of which leave it empty.
    if (mirror_.AllLinesCount() == 1 && mirror_.Strings(0).empty()) {
        if (widget_->textCursor().position() != 0 || widget_->textCursor().hasSelection()) {
            ShowMirrorCaret();
        }
        return;
    }
    const int length = DocumentLength();
    CountReplacedLines(0, mirror_.AllLinesCount(), {});
    mirror_.Clear();
    ReplaceDocumentRange(0, length, QString());
    ShowRowsForLongLines();
    ShowMirrorCaret();
}

void WidgetEditingArea::ReplaceLines(int first, int count, palvero::LineBlock lines) {
    const int all = mirror_.AllLinesCount();
    if (first < 0 || count < 0 || first + count > all) {
        mirror_.ReplaceLines(first, count, std::move(lines));  // raises the index error
        return;
    }
    int from;
    int to;
    QString text = JoinLines(lines);
    if (first + count < all) {
        from = DocumentPosition(first);
        to = DocumentPosition(first + count);
        if (!lines.empty()) text += QChar(u'\n');
    } else if (first > 0) {
        // The range reaches the end (or lies behind the last line): take the
        // line break in front of it instead.
        from = DocumentPosition(first - 1) + static_cast<int>(mirror_.Strings(first - 1).size());
        to = DocumentLength();
        if (!lines.empty()) text.prepend(QChar(u'\n'));
    } else {
        from = 0;
        to = DocumentLength();
    }
    to = std::max(from, to);
    if (count <= kLinesComparedBeforeAnEdit) LeaveOutSharedEnds(first, count, from, to, text);
    CountReplacedLines(first, count, lines);
    DropMarksBefore(lines.size());
    mirror_.ReplaceLines(first, count, std::move(lines));
    ReplaceDocumentRange(from, to, text);
    ShowRowsForLongLines();
    ShowMirrorCaret();
}

void WidgetEditingArea::LeaveOutSharedEnds(int first, int count, int& from, int& to,
                                           QString& text) const {
    // The old text of [from, to), in the shape ReplaceLines gave the new one.
    std::size_t bytes = 0;
    for (int i = first; i < first + count; ++i) bytes += mirror_.Strings(i).size();
    QString old = JoinLines(
        static_cast<std::size_t>(count),
        [this, first](std::size_t i) { return mirror_.Strings(first + static_cast<int>(i)); },
        bytes);
    if (count > 0 && to - from > old.size()) {
        if (first + count < mirror_.AllLinesCount()) {
            old += QChar(u'\n');
        } else {
            old.prepend(QChar(u'\n'));
        }
    }
    if (old.size() != to - from) return;
    const qsizetype shared = std::min(old.size(), text.size());
    qsizetype head = 0;
    while (head < shared && old[head] == text[head]) ++head;
    qsizetype tail = 0;
    while (tail < shared - head && old[old.size() - 1 - tail] == text[text.size() - 1 - tail]) {
        ++tail;
    }
    from += static_cast<int>(head);
    to -= static_cast<int>(tail);
    text = text.mid(head, text.size() - head - tail);
}

void WidgetEditingArea::SetAllLines(palvero::LineBlock lines) {
    const QString text = JoinLines(lines);
    CountReplacedLines(0, mirror_.AllLinesCount(), lines);
    mirror_.SetAllLines(std::move(lines));
    {
        ProgramEdit edit(*this);
        // Emptied first: replacing a text directly, the widget lays a long
        // line out one more time (a 10 MiB line takes seconds each time).
        DropMarksBefore(static_cast<std::size_t>(mirror_.AllLinesCount()));
        widget_->clear();
        widget_->setPlainText(text);
    }
    ShowRowsForLongLines();
    ShowMirrorCaret();
    // A whole new text: nothing before it can be undone.
    UndoSteps::Of(widget_).Forget();
}

int WidgetEditingArea::SelStart() const {
    if (caretPending_) return mirror_.SelStart();
    const int position = widget_->textCursor().selectionStart();
    return position + document_->findBlock(position).blockNumber();
}

void WidgetEditingArea::SetSelStart(int offset) {
    mirror_.SetSelStart(offset);
    ShowMirrorCaret();
}

int WidgetEditingArea::SelEnd() const {
    if (caretPending_) return mirror_.SelStart();
    const int position = widget_->textCursor().selectionEnd();
    return position + document_->findBlock(position).blockNumber();
}

int WidgetEditingArea::DocumentPositionOf(int offset) const {
    return std::clamp(offset - mirror_.LineFromChar(offset), 0, DocumentLength());
}

void WidgetEditingArea::Select(int start, int end) {
    mirror_.SetSelStart(start);
    caretPending_ = false;
    QTextCursor cursor = widget_->textCursor();
    // The start first: a match broken over rows shows from its first row.
    cursor.setPosition(DocumentPositionOf(start));
    widget_->setTextCursor(cursor);
    widget_->ensureCursorVisible();
    cursor.setPosition(DocumentPositionOf(end), QTextCursor::KeepAnchor);
    widget_->setTextCursor(cursor);
    widget_->ensureCursorVisible();
}

void WidgetEditingArea::ShowLineAtTop(int line) {
    const QTextBlock block =
        document_->findBlockByNumber(std::clamp(line, 0, document_->blockCount() - 1));
    // The scroll bar counts rows; a block's first row is its row number.
    widget_->verticalScrollBar()->setValue(block.firstLineNumber());
}

void WidgetEditingArea::ShowMirrorCaret() {
    // Inside an open edit block the widget has not laid out the changed text
    // and must not be asked to show a caret in it; until the block ends the
    // mirror's caret is the caret.
    if (programEditDepth_ > 0) {
        caretPending_ = true;
        return;
    }
    caretPending_ = false;
    const int offset = mirror_.SelStart();
    const int line = mirror_.LineFromChar(offset);
    const int position = offset - line;
    QTextCursor cursor = widget_->textCursor();
    if (cursor.position() == position && !cursor.hasSelection()) return;
    cursor.setPosition(std::clamp(position, 0, DocumentLength()));
    widget_->setTextCursor(cursor);
}

void WidgetEditingArea::RunAsOneEdit(const std::function<void()>& programEdits,
                                     const std::function<void()>& applyKey) {
    {
        ProgramEdit edit(*this);
        programEdits();
    }
    if (!applyKey) return;
    // The key joins the program's undo step, once that step's block has
    // ended and the widget's caret stands where the edits left it.
    UndoSteps::Of(widget_).JoinNextToPrevious();
    applyKey();
}

void WidgetEditingArea::OnContentsChange(int position, int charsRemoved, int charsAdded) {
    if (programEditDepth_ > 0) return;
    // The document may count its final paragraph mark in a change; clamp both ends.
    const int oldEnd = std::min(position + charsRemoved, DocumentLength());
    const int newLength = document_->characterCount() - 1;
    const int newEnd = std::min(position + charsAdded, newLength);
    position = std::min(position, std::min(oldEnd, newEnd));
    const int first = mirror_.LineFromSingleBreakPosition(position);
    const int oldLast = mirror_.LineFromSingleBreakPosition(oldEnd);
    const QTextBlock firstBlock = document_->findBlockByNumber(first);
    const int newLast = document_->findBlock(newEnd).blockNumber();
    palvero::LineBlock lines;
    lines.reserve(static_cast<std::size_t>(newLast - first + 1));
    bool restricted = true;
    for (QTextBlock block = firstBlock; block.isValid() && block.blockNumber() <= newLast;
         block = block.next()) {
        const QString text = block.text();
        lines.push_back(ToWindows1250(text));
        if (restricted && FromWindows1250(lines.back()) != text) restricted = false;
    }
    const int caret = SelStart();
    // The document tells of a change before the widget lays it out.
    CountReplacedLines(first, oldLast - first + 1, lines);
    mirror_.ReplaceLines(first, oldLast - first + 1, std::move(lines));
    ShowRowsForLongLines();
    mirror_.SetSelStart(caret);
    if (!restricted) {
        // Something the code page lacks got in past the input filters. Show
        // what the mirror holds, as the edit control would; not from inside
        // the document's own notification.
        QMetaObject::invokeMethod(
            this,
            [this, first, newLast] {
                const int last = std::min(newLast, mirror_.AllLinesCount() - 1);
                if (first > last) return;
                const int caret = SelStart();
                palvero::LineBlock shown;
                for (int i = first; i <= last; ++i) shown.push_back(mirror_.Strings(i));
                ReplaceLines(first, last - first + 1, std::move(shown));
                SetSelStart(caret);
            },
            Qt::QueuedConnection);
    }
    emit operatorEdited();
}

palvero::LineBlock WidgetEditingArea::ReadDocumentLines() const {
    palvero::LineBlock lines;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        lines.push_back(ToWindows1250(block.text()));
    }
    return lines;
}
