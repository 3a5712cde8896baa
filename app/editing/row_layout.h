#pragma once

#include <QPlainTextDocumentLayout>

// The editing area's document layout: Qt's plain-text layout without its
// hunt for the widest row.
//
// Qt's layout remembers the block of the widest row and, whenever that block
// is laid out narrower, asks every block of the document for its width to
// find the next widest. Typing at the end of a long text makes the line being
// typed the widest, and the wrap that follows makes it narrower, so every
// wrap would walk all blocks (tens of milliseconds at a million lines). Rows
// here are broken at the view's width and never scroll sideways, so the
// widest row is not needed: the document is as wide as the view, and blocks
// are laid out here, in the same way, without that bookkeeping.
class RowLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit RowLayout(QTextDocument* document);

    QRectF blockBoundingRect(const QTextBlock& block) const override;
    QSizeF documentSize() const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void LayOut(const QTextBlock& block) const;
    qreal ViewWidth() const;

    // The block count the base layout last saw; an edit that keeps it and
    // stays in one block is laid out here, any other goes to the base.
    int blockCount_ = 1;
    mutable bool reportingSize_ = false;
};
