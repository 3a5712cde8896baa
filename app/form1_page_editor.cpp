// The page editor's handlers of the main window: typing, the timer, repair
// and clearing. The page rules themselves live in the core.
#include "dialogs.h"
#include "form1.h"
#include "memo_editing_area.h"
#include "page_layout.h"

// Runs before every key that yields a character (Enter and Backspace too);
// the key is never cancelled and applies where this leaves the caret. The
// layout changes and the key are one undo step.
// Every character key goes the same way, whichever it is.
void TForm1::Memo1KeyPress([[maybe_unused]] QChar key, const std::function<void()>& applyKey) {
    if (CurrentFileName.isEmpty()) {
        ShowMessage(QStringLiteral("Otwórz najpierw istniejący tekst lub stwórz nowy."));
        // The key still goes in; the timer empties the area straight after.
        applyKey();
        return;
    }
    area_->RunAsOneEdit(
        [this] {
            // Only the last page is kept laid out while typing; a caret that
            // has moved on to a later page gets the whole text repaired.
            if (CaretPage() == LastPageIndex()) {
                LayoutPages();
                if (CaretPage() > LastCaretPage) RepairFormatting();
                LayoutPages();
            }
            LastCaretPage = CaretPage();
        },
        applyKey);
}

// Keeps the area empty while no text is open. Clear leaves an empty area
// untouched, so the idle ticks cost no redraw.
void TForm1::Timer1Timer() {
    if (CurrentFileName.isEmpty()) area_->Clear();
}

void TForm1::LayoutPages() {
    palvero::LayoutPages(*area_);
}

void TForm1::RepairFormatting() {
    area_->RunAsOneEdit([this] { palvero::RepairFormatting(*area_, RepairInProgress); });
}

void TForm1::ClearText() {
    area_->RunAsOneEdit([this] { palvero::ClearText(*area_); });
}
