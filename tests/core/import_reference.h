#pragma once

#include <string>

#include "pages/page_geometry.h"
#include "text/editing_area.h"

// The header import as written down, one Delete and Insert at a time, with
// the editing area's own caret effects: the oracle the one-pass import must
// match in lines and caret.
inline void ReferenceImportPageHeaders(palvero::EditingArea& area) {
    int n = area.Count();
    for (int i = 0; i < n; ++i) {
        const std::string s(area.Strings(i));
        if (s.size() >= 3 && s[0] == '<' && s[1] == '-') {
            area.Delete(i);
            if (s[2] == ' ' && i != 0) {
                area.Insert(i, palvero::kSeparatorLine);
            } else {
                --i;
                --n;
            }
        }
    }
}
