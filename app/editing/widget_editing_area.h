#pragma once

#include <QObject>
#include <functional>

#include "text/memory_editing_area.h"
#include "window_editing_area.h"

class QPlainTextEdit;
class QTextDocument;

// The editing area over the window's widget. Reading a line out of a
// QTextDocument is slow, and the page layout reads every line on every key,
// so the lines are kept in an in-memory mirror: the program's edits go to
// the mirror and to the document (one document edit each), the operator's
// own edits reach the mirror from the document's change notifications, and
// every read goes to the mirror. Only the caret is read from the widget.
class WidgetEditingArea : public WindowEditingArea {
    Q_OBJECT
public:
    explicit WidgetEditingArea(QPlainTextEdit* widget);

    int Count() const override { return mirror_.Count(); }
    std::string_view Strings(int i) const override { return mirror_.Strings(i); }
    void Insert(int i, const std::string& s) override;
    void Delete(int i) override;
    void Clear() override;
    int SelStart() const override;
    void SetSelStart(int offset) override;
    int SelEnd() const override;
    void Select(int start, int end) override;
    void ShowLineAtTop(int line) override;
    int LineFromChar(int offset) const override { return mirror_.LineFromChar(offset); }
    int LineIndex(int line) const override { return mirror_.LineIndex(line); }
    int AllLinesCount() const override { return mirror_.AllLinesCount(); }
    void ReplaceLines(int first, int count, palvero::LineBlock lines) override;
    void SetAllLines(palvero::LineBlock lines) override;
    // Kept by the mirror, which every edit reaches, the operator's included.
    int CheckedPrefix() const override { return mirror_.CheckedPrefix(); }
    void SetCheckedPrefix(int lines) override { mirror_.SetCheckedPrefix(lines); }
    int RepairedPrefix() const override { return mirror_.RepairedPrefix(); }
    void SetRepairedPrefix(int lines) override { mirror_.SetRepairedPrefix(lines); }

    const palvero::MemoryEditingArea& Mirror() const { return mirror_; }
    const palvero::MemoryEditingArea& Store() const override { return mirror_; }
    // Told of every change to the mirror's lines, the operator's included.
    void SetObserver(palvero::LineChangeObserver* observer) override {
        mirror_.SetObserver(observer);
    }
    // Reads the whole document back (slow); for checks that the mirror holds
    // exactly what the widget shows.
    palvero::LineBlock ReadDocumentLines() const;

    // Runs the program's edits of one handler as one document edit, so that
    // they are undone together. `applyKey`, if given, then applies the
    // operator's key (through UndoSteps::Apply) as part of the same undo step.
    void RunAsOneEdit(const std::function<void()>& programEdits,
                      const std::function<void()>& applyKey = {}) override;

private:
    class ProgramEdit;
    void OnContentsChange(int position, int charsRemoved, int charsAdded);
    // Position in the document (one per line break) of the start of a line.
    int DocumentPosition(int line) const;
    int DocumentLength() const;
    // The document position of a caret offset.
    int DocumentPositionOf(int offset) const;
    void ReplaceDocumentRange(int from, int to, const QString& text);
    // The widget lays out and redraws what an edit touches: a replacement of
    // a few lines leaves out what their old and new text share at both ends
    // (a wrap then only puts a line break in). The mirror's lines
    // [first, first + count) are still the old ones.
    static constexpr int kLinesComparedBeforeAnEdit = 64;
    void LeaveOutSharedEnds(int first, int count, int& from, int& to, QString& text) const;
    void ShowMirrorCaret();
    // Marks drawn over the text (the spelling check's) each hold a cursor
    // that the document moves at every line an edit brings: before an edit
    // of many lines they go, and the check draws them again once it is done.
    static constexpr int kLinesThatDropTheMarks = 1000;
    void DropMarksBefore(std::size_t linesComing);
    // While the text holds a line too long for breaking rows at spaces (see
    // PageTextEdit), the widget breaks rows anywhere. The mirror's lines
    // [first, first + count) are about to become `lines`.
    void CountReplacedLines(int first, int count, const palvero::LineBlock& lines);
    void ShowRowsForLongLines();

    QPlainTextEdit* widget_;
    QTextDocument* document_;
    palvero::MemoryEditingArea mirror_;
    int programEditDepth_ = 0;
    // The mirror's caret still has to reach the widget (see ShowMirrorCaret).
    bool caretPending_ = false;
    int longLines_ = 0;
};
