#pragma once

#include <string>

#include "text/editing_area.h"

// The page layout done literally, one Insert or Delete at a time, as an
// oracle for the one-edit implementation. Slow (quadratic) on purpose: it
// follows the rules word for word and shares no code with what it checks.
namespace reference {

inline void PlaceCaretBehind(palvero::EditingArea& area, int line) {
    area.SetSelStart(area.LineIndex(line) + static_cast<int>(area.Strings(line).size()));
}

// The pass from line `from` on, for a caller that knows lines [0, from) to
// be as a pass left them: the pass changes a line by its text and place
// alone, so over those lines it would change nothing.
inline void LayoutPagesFrom(palvero::EditingArea& area, int from) {
    const std::string separator(20, '-');
    int n = area.Count();
    for (int i = from; i < n; ++i) {
        const std::string s(area.Strings(i));
        if (i % 9 == 8) {
            if (s.size() >= 20 && s[0] == '-') continue;
            area.Insert(i, separator);
            ++n;
            PlaceCaretBehind(area, i + 1);
        } else if (s.size() > 21) {
            // Character positions 21 down to 1; 0 means no space there.
            int p = 21;
            while (p >= 1 && s[static_cast<std::size_t>(p - 1)] != ' ') --p;
            const std::string head = p == 0 ? s.substr(0, 20) : s.substr(0, p - 1);
            const std::string tail = p == 0 ? s.substr(20) : s.substr(p);
            area.Delete(i);
            area.Insert(i, head);
            area.Insert(i + 1, tail);
            ++n;
            PlaceCaretBehind(area, i + 1);
        }
    }
}

inline void LayoutPages(palvero::EditingArea& area) {
    LayoutPagesFrom(area, 0);
}

inline void RepairFormatting(palvero::EditingArea& area, bool& repairInProgress) {
    if (repairInProgress) return;
    repairInProgress = true;
    int i = 0;
    while (i < area.Count()) {
        if (area.Strings(i).rfind("---", 0) == 0) {
            area.Delete(i);
        } else {
            ++i;
        }
    }
    reference::LayoutPages(area);
    repairInProgress = false;
    const int n = area.Count();
    area.SetSelStart(n == 0 ? 0
                            : area.LineIndex(n - 1) + static_cast<int>(area.Strings(n - 1).size()));
}

inline void ClearText(palvero::EditingArea& area) {
    const int n = area.Count();
    for (int k = 0; k < n - 1; ++k) area.Delete(1);
}

}  // namespace reference
