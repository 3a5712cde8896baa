#include "text_fit.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

namespace {

// The least room kept between a grown label and what lies beside it.
constexpr int kGap = 2;

struct Placed {
    QWidget* widget;
    QRect designed;
    QRect now;
};

bool IsText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return !label->text().isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return !button->text().isEmpty();
    }
    return false;
}

// The size the widget needs to show its whole text.
QSize Needed(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QMargins margins = label->contentsMargins();
        const QRect text = label->fontMetrics().boundingRect(QRect(0, 0, 0xFFFF, 0xFFFF),
                                                             Qt::TextShowMnemonic, label->text());
        const int indent = label->indent() > 0 ? label->indent() : 0;
        return QSize(text.width() + margins.left() + margins.right() + 2 * label->margin() + indent,
                     text.height() + margins.top() + margins.bottom() + 2 * label->margin());
    }
    return widget->sizeHint();
}

bool SameRow(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// A frame drawn around other controls: it grows with them, it is not moved
// by them.
bool Frames(const Placed& frame, const Placed& other) {
    return qobject_cast<QFrame*>(frame.widget) && !IsText(frame.widget) &&
           frame.designed != other.designed && frame.designed.contains(other.designed);
}

// Fits the children of `parent` placed by hand and returns the size the
// parent, designed as `designedSize`, needs to hold them with their designed
// margins.
QSize FitChildren(QWidget* parent, QSize designedSize,
                  std::initializer_list<const QWidget*> fixed) {
    std::vector<Placed> placed;
    for (QObject* object : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || widget->isWindow()) continue;
        placed.push_back({widget, widget->geometry(), widget->geometry()});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.designed.x() < b.designed.x();
    });

    for (Placed& item : placed) {
        QSize needed = item.now.size();
        const bool isFixed = std::find(fixed.begin(), fixed.end(), item.widget) != fixed.end();
        if (!item.widget->children().isEmpty() && !item.widget->layout()) {
            needed = needed.expandedTo(FitChildren(item.widget, item.now.size(), fixed));
        }
        if (IsText(item.widget) && !isFixed) needed = needed.expandedTo(Needed(item.widget));

        // Taller: about the middle, so that a label stays level with its field.
        const int taller = needed.height() - item.now.height();
        if (taller > 0) item.now.adjust(0, -taller / 2, 0, taller - taller / 2);

        int wider = needed.width() - item.now.width();
        if (wider <= 0) continue;
        const auto* label = qobject_cast<QLabel*>(item.widget);
        if (label && (label->alignment() & Qt::AlignRight)) {
            // Into the free room on its left: up to the nearest control on
            // the row, the inside of a frame around it, or the parent's edge.
            int limit = 0;
            for (const Placed& other : placed) {
                if (&other == &item || !SameRow(other.now, item.now)) continue;
                if (Frames(other, item)) {
                    const int inside = qobject_cast<QFrame*>(other.widget)->frameWidth();
                    limit = std::max(limit, other.now.left() + inside + kGap);
                } else if (other.now.right() < item.now.left()) {
                    limit = std::max(limit, other.now.right() + 1 + kGap);
                }
            }
            const int left = std::min(wider, std::max(0, item.now.left() - limit));
            item.now.setLeft(item.now.left() - left);
            wider -= left;
        }
        item.now.setRight(item.now.right() + wider);

        // What lies to its right on the row keeps its designed distance.
        for (Placed& other : placed) {
            if (&other == &item || Frames(other, item) || Frames(item, other)) continue;
            if (other.designed.left() <= item.designed.right() || !SameRow(other.now, item.now)) {
                continue;
            }
            const int distance = std::max(kGap, other.designed.left() - item.designed.right());
            const int shift = item.now.right() + distance - other.now.left();
            if (shift > 0) other.now.translate(shift, 0);
        }
    }

    // Controls that ended at the same place on the right still do, frames
    // included; then a frame holds what it framed with its designed margin.
    std::map<int, int> rightEdges;
    for (const Placed& item : placed) {
        int& edge = rightEdges[item.designed.right()];
        edge = std::max(edge, item.now.right());
    }
    for (Placed& item : placed) item.now.setRight(rightEdges[item.designed.right()]);
    for (Placed& frame : placed) {
        for (const Placed& item : placed) {
            if (!Frames(frame, item)) continue;
            frame.now.setRight(
                std::max(frame.now.right(),
                         item.now.right() + frame.designed.right() - item.designed.right()));
        }
    }

    QSize size = designedSize;
    for (const Placed& item : placed) {
        if (item.now != item.designed) item.widget->setGeometry(item.now);
        // Its designed margin to the parent's right and bottom edges.
        const int right = std::max(0, designedSize.width() - 1 - item.designed.right());
        const int bottom = std::max(0, designedSize.height() - 1 - item.designed.bottom());
        size = size.expandedTo(QSize(item.now.right() + 1 + right, item.now.bottom() + 1 + bottom));
    }
    return size;
}

}  // namespace

void FitTexts(QWidget* window, std::initializer_list<const QWidget*> fixed) {
    QSize grown;
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        // The main window's layout sizes its bars and the client area, whose
        // controls are placed by hand across the window's width; its height
        // follows the screen, not its texts.
        QWidget* client = main->centralWidget();
        const QSize designed(window->width(), client->childrenRect().bottom() + 1);
        grown = QSize(FitChildren(client, designed, fixed).width() - designed.width(), 0);
    } else {
        grown = FitChildren(window, window->size(), fixed) - window->size();
    }
    grown = grown.expandedTo(QSize(0, 0));
    if (grown.isNull()) return;
    const QSize size = window->size() + grown;
    if (window->minimumSize() == window->maximumSize()) {
        window->setFixedSize(size);
    } else {
        window->resize(size);
    }
}
