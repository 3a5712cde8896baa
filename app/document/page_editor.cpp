// The page editor: typing, repair and clearing, and the empty area while no
// text is open. The page rules themselves live in the core.
#include <QMetaObject>

#include "dialogs.h"
#include "error_display.h"
#include "page_document.h"
#include "pages/page_layout.h"
#include "window_editing_area.h"

// The key is never cancelled and applies where this leaves the caret. The
// layout changes and the key are one undo step. Every character key goes
// the same way, whichever it is.
void PageDocument::TypeKey(const std::function<void()>& applyKey) {
    if (!IsTextOpen()) {
        ShowMessage(QStringLiteral("Otwórz najpierw istniejący tekst lub stwórz nowy."));
        // The key still goes in; the area is emptied straight after.
        applyKey();
        return;
    }
    area_->RunAsOneEdit(
        [this] {
            // Only the last page is kept laid out while typing; a caret that
            // has moved on to a later page gets the whole text repaired.
            if (CaretPage() == LastPageIndex()) {
                LayoutPages();
                if (CaretPage() > lastCaretPage_) RepairFormatting();
                LayoutPages();
            }
            lastCaretPage_ = CaretPage();
            emit caretMoved(lastCaretPage_);
        },
        applyKey);
}

// Queued behind the edit (a key, a paste, a drop, a composed text), so that
// the operator sees it go in and go again, as before any text is open; while
// nothing changes, nothing runs. The name is looked at again when it runs:
// a text opened or started meanwhile keeps what it holds.
void PageDocument::EmptyWhileNoTextIsOpen() {
    if (IsTextOpen() || emptyingQueued_) return;
    emptyingQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            emptyingQueued_ = false;
            // Clear leaves an empty area untouched: no redraw, no undo step.
            RunHandler([this] {
                if (!IsTextOpen()) area_->Clear();
            });
        },
        Qt::QueuedConnection);
}

void PageDocument::LayoutPages() {
    palvero::LayoutPages(*area_);
}

void PageDocument::RepairFormatting() {
    area_->RunAsOneEdit([this] { palvero::RepairFormatting(*area_, repairInProgress_); });
}

void PageDocument::ClearText() {
    area_->RunAsOneEdit([this] { palvero::ClearText(*area_); });
}
