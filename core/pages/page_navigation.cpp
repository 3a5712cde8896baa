/*
 * Turns a page index into a caret offset by way of the page's first line.
 */
#include "pages/page_navigation.h"

#include <algorithm>

#include "pages/page_geometry.h"
#include "text/editing_area.h"

namespace palvero {

int PageStartOffset(const EditingArea& area, int page) {
    const int line = std::clamp(page, 0, LastPageIndex(area)) * LinesPerPage;
    const int last = area.AllLinesCount() - 1;
    if (line > last) return area.LineIndex(last) + static_cast<int>(area.Strings(last).size());
    return area.LineIndex(line);
}

}  // namespace palvero
