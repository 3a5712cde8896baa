/*
 * Works out page indexes and the caret's column from the area's line counts and character offsets,
 * and words them for display.
 */
#include "pages/page_geometry.h"

#include "text/editing_area.h"

namespace palvero {

int LastPageIndex(const EditingArea& area) {
    const int n = area.Count();
    // A page just begun counts whole: 19 lines give 2 + 1 pages, so the last index is 2.
    const int pages = n / LinesPerPage + (n % LinesPerPage != 0 ? 1 : 0);
    return pages == 0 ? 1 : pages - 1;
}

int CaretPageIndex(const EditingArea& area) {
    return PageOfLine(area.LineFromChar(area.SelStart()));
}

int CaretColumn(const EditingArea& area) {
    const int offset = area.SelStart();
    // Both offsets count from the start of the text, so the column is 0 at a line's start.
    return offset - area.LineIndex(area.LineFromChar(offset));
}

std::string PageCaptionText(int page) {
    // The title page's text lacks the "ś" of the caption the window opens with.
    if (page == 0) return "Strona tytułowa (nie będzie wyswietlana)";
    return "Strona " + std::to_string(page);
}

std::string StatusLineText(int page, int lastPage, int column, const std::string& fileName) {
    return "Strona " + std::to_string(page) + "/" + std::to_string(lastPage) +
           ", kolumna: " + std::to_string(column) + " (" + fileName + ")";
}

}  // namespace palvero
