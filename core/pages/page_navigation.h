#pragma once

namespace palvero {

class EditingArea;

// Where "go to page" puts the caret: the offset of the first character of
// the page's first line, line 9 * page (page 0 is the title page). The page
// is clamped to 0..LastPageIndex(area), the range the dialog offers; a page
// with no line yet (page 1 of an empty text, which LastPageIndex counts)
// goes to the end of the text.
int PageStartOffset(const EditingArea& area, int page);

}  // namespace palvero
