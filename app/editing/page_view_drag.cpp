// Dragging text: the selection dragged out of the view (moved, or copied
// with Ctrl), text dropped in at the place under the mouse, each drop one
// undo step, as the widget does. Files dropped on the view are the window's
// (its drop filter takes them first).
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "page_view.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"

using palvero::TextPlace;

namespace {

// Where `place` (at or behind `high`) is once [low, high) is gone.
TextPlace AfterRemoving(TextPlace place, TextPlace low, TextPlace high) {
    if (place.line == high.line) return {low.line, low.column + place.column - high.column};
    return {place.line - (high.line - low.line), place.column};
}

}  // namespace

bool PageView::MayStartDrag(QPoint point) {
    if (!HasSelection()) return false;
    const TextPlace place = PlaceAt(point);
    return place >= std::min(caret_, anchor_) && place <= std::max(caret_, anchor_);
}

void PageView::StartDrag() {
    mayDrag_ = false;
    selecting_ = false;
    auto* data = new QMimeData;
    data->setText(SelectedText());
    QDrag drag(this);
    drag.setMimeData(data);
    droppedHere_ = false;
    const Qt::DropAction done = drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved elsewhere: the text leaves here. A drop here moved it itself.
    if (done == Qt::MoveAction && !droppedHere_ && HasSelection()) {
        RunAsOneStep([this] { ReplaceSelection({}); });
    }
}

void PageView::dragEnterEvent(QDragEnterEvent* event) {
    if (!rows_ || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    ShowDropPlace(PlaceAt(event->position().toPoint()));
}

void PageView::dragMoveEvent(QDragMoveEvent* event) {
    if (!rows_ || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // From this view Ctrl copies and a plain drag moves; from elsewhere
    // the other program decides.
    if (event->source() == this) {
        event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction
                                                                        : Qt::MoveAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
    ShowDropPlace(PlaceAt(event->position().toPoint()));
}

void PageView::dragLeaveEvent(QDragLeaveEvent*) {
    ShowDropPlace(std::nullopt);
}

void PageView::dropEvent(QDropEvent* event) {
    ShowDropPlace(std::nullopt);
    if (!rows_ || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const TextPlace place = PlaceAt(event->position().toPoint());
    const std::string bytes = ToWindows1250(RestrictToWindows1250(event->mimeData()->text()));
    const bool ours = event->source() == this;
    const bool move = ours && !(event->modifiers() & Qt::ControlModifier);
    event->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    droppedHere_ = ours;
    const TextPlace low = std::min(caret_, anchor_);
    const TextPlace high = std::max(caret_, anchor_);
    // Onto the text being moved: it stays where it is.
    if (move && place >= low && place <= high) return;
    RunAsOneStep([&] {
        TextPlace at = place;
        if (move) {
            Replace(low, high, {});
            if (place >= high) at = AfterRemoving(place, low, high);
        }
        Replace(at, at, bytes);
    });
    setFocus(Qt::OtherFocusReason);
}

void PageView::ShowDropPlace(std::optional<TextPlace> place) {
    if (place == dropPlace_) return;
    if (dropPlace_) viewport()->update(PlaceRect(*dropPlace_));
    dropPlace_ = place;
    if (dropPlace_) viewport()->update(PlaceRect(*dropPlace_));
}
