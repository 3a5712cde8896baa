#include "pages/page_header_import.h"

#include <cstddef>

#include "pages/page_geometry.h"
#include "text/editing_area.h"

namespace palvero {
namespace {

bool IsHeaderLine(std::string_view s) {
    return s.size() >= 3 && s[0] == '<' && s[1] == '-';
}

}  // namespace

void ImportPageHeaders(EditingArea& area) {
    const int count = area.Count();
    const int all = area.AllLinesCount();
    LineBlock result;
    result.reserve(static_cast<std::size_t>(all));
    // The offset of the end of `result`, each line break counting two.
    long long resultLength = 0;
    bool edited = false;
    long long caret = 0;
    for (int i = 0; i < count; ++i) {
        const std::string_view s = area.Strings(i);
        if (!IsHeaderLine(s)) {
            result.push_back(s);
            resultLength += static_cast<long long>(s.size()) + 2;
            continue;
        }
        edited = true;
        // A deletion leaves the caret where the line stood.
        caret = resultLength;
        if (s[2] == ' ' && !result.empty()) {
            result.push_back(kSeparatorLine);
            resultLength += PageWidth + 2;
            // An insertion leaves it at the start of the following line.
            caret = resultLength;
        }
    }
    if (!edited) return;
    for (int i = count; i < all; ++i) result.push_back(area.Strings(i));
    // A deleted last line with no line break behind it leaves its (empty)
    // place, as the control keeps the break in front of it.
    if (all == count && IsHeaderLine(area.Strings(count - 1))) result.emplace_back();
    area.SetAllLines(std::move(result));
    area.SetSelStart(static_cast<int>(caret));
}

void ImportOpenedPageText(EditingArea& area) {
    ImportPageHeaders(area);
    if (area.Count() > 0 && area.Strings(0).empty()) area.Delete(0);
}

}  // namespace palvero
