#pragma once

#include <string>

namespace palvero {

class EditingArea;

// A page is 8 text lines and a separator line; line n lies on page n / 9.
constexpr int LinesPerPage = 9;
// The most characters a wrap leaves on a line, and the separator's length.
constexpr int PageWidth = 20;
inline const std::string kSeparatorLine(PageWidth, '-');

constexpr bool IsSeparatorPosition(int line) {
    return line % LinesPerPage == LinesPerPage - 1;
}
constexpr int PageOfLine(int line) {
    return line / LinesPerPage;
}

// The index of the last page; 1 (not 0) for an empty text.
int LastPageIndex(const EditingArea& area);
// The page of the caret's line.
int CaretPageIndex(const EditingArea& area);
// The caret's offset from the start of its line.
int CaretColumn(const EditingArea& area);

// The page caption for a page index (UTF-8).
std::string PageCaptionText(int page);
// "Strona <page>/<last>, kolumna: <column> (<file name>)" (UTF-8).
std::string StatusLineText(int page, int lastPage, int column, const std::string& fileName);

}  // namespace palvero
