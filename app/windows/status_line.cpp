#include "status_line.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("statusText"));
    // As wide as the status bar lets it be, never wider: a long name is
    // shortened rather than widening the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
    setTextFormat(Qt::PlainText);
}

void StatusLine::setStatus(const QString& text, const QString& fileName) {
    fullText_ = text;
    fileName_ = fileName;
    // Told to a screen reader only when it changes.
    if (toolTip() != fileName) setToolTip(fileName);
    if (accessibleDescription() != fileName) setAccessibleDescription(fileName);
    fit();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void StatusLine::fit() {
    const qsizetype at = fileName_.isEmpty() ? -1 : fullText_.lastIndexOf(fileName_);
    QString shown = fullText_;
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width() - 2 * margin();
    if (at >= 0 && metrics.horizontalAdvance(fullText_) > room) {
        const QString before = fullText_.left(at);
        const QString after = fullText_.mid(at + fileName_.size());
        const int nameRoom =
            room - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
        shown =
            before + metrics.elidedText(fileName_, Qt::ElideMiddle, std::max(0, nameRoom)) + after;
    }
    // setText announces a change to a screen reader; an unchanged text is
    // not news.
    if (shown != text()) setText(shown);
}
