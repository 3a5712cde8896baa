#include "row_layout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <climits>

RowLayout::RowLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

QRectF RowLayout::blockBoundingRect(const QTextBlock& block) const {
    if (block.isValid() && block.layout()->lineCount() == 0) LayOut(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

QSizeF RowLayout::documentSize() const {
    return QSizeF(ViewWidth(), document()->lineCount());
}

qreal RowLayout::ViewWidth() const {
    // The width the view gave the layout (the base keeps it to itself; its
    // frame is that wide, as no row here is wider).
    return QPlainTextDocumentLayout::frameBoundingRect(nullptr).width();
}

void RowLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(qMax(0, from + charsRemoved + charsAdded - 1));
    if (first.isValid() && first == last && doc->blockCount() == blockCount_) {
        const qreal oldHeight = blockBoundingRect(first).height();
        LayOut(first);
        if (blockBoundingRect(first).height() == oldHeight) {
            emit updateBlock(first);
        } else {
            emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
        }
        return;
    }
    blockCount_ = doc->blockCount();
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

void RowLayout::LayOut(const QTextBlock& block) const {
    const QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    const qreal viewWidth = ViewWidth();
    const qreal width = viewWidth > 0 ? viewWidth : qreal(INT_MAX);
    QTextLayout* layout = block.layout();
    layout->setTextOption(doc->defaultTextOption());
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width - 2 * margin);
        line.setPosition(QPointF(margin, y));
        y += line.height();
        if (line.leading() < 0) y += qCeil(line.leading());
    }
    layout->endLayout();

    const int rowsBefore = doc->lineCount();
    QTextBlock(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    // The scroll bars follow the number of rows; the view asks for sizes while
    // it lays blocks out, so a report in the middle of one is not repeated.
    if (doc->lineCount() != rowsBefore && !reportingSize_) {
        reportingSize_ = true;
        emit const_cast<RowLayout*>(this)->documentSizeChanged(documentSize());
        reportingSize_ = false;
    }
}
