// Finding text and going to a page. The search and the page geometry live
// in the core; here the result becomes the widget's selection and view.
#include <algorithm>

#include "page_document.h"
#include "pages/page_geometry.h"
#include "pages/page_navigation.h"
#include "search/text_search.h"
#include "text_conversion.h"
#include "window_editing_area.h"

PageDocument::FindOutcome PageDocument::Find(const QString& pattern, FindStep step) {
    const std::string bytes = ToWindows1250(pattern);
    // A character the code page lacks is in no text; it would otherwise be
    // sought as the "?" it becomes.
    if (bytes.empty() || FromWindows1250(bytes) != pattern) return FindOutcome::NotFound;
    const bool backward = step == FindStep::Previous;
    const int from = step == FindStep::Next ? area_->SelEnd() : area_->SelStart();
    // The mirror holds the same lines and offsets and is read in bulk.
    const std::optional<palvero::TextMatch> match = palvero::FindTextFromOffset(
        area_->Store(), bytes, from,
        backward ? palvero::SearchDirection::Backward : palvero::SearchDirection::Forward);
    if (!match) return FindOutcome::NotFound;
    area_->Select(match->startOffset, match->endOffset);
    if (!match->wrapped) return FindOutcome::Found;
    return backward ? FindOutcome::FoundFromTheEnd : FindOutcome::FoundFromTheStart;
}

int PageDocument::LastPageToGoTo() const {
    // The status line counts an empty text's last page as 1; there is no
    // page 1 to go to.
    return area_->Count() == 0 ? 0 : LastPageIndex();
}

void PageDocument::GoToPage(int page) {
    page = std::clamp(page, 0, LastPageToGoTo());
    area_->SetSelStart(palvero::PageStartOffset(*area_, page));
    area_->ShowLineAtTop(page * palvero::LinesPerPage);
}
