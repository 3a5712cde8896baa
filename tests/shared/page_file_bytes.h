#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/page_text_file.h"
#include "text/memory_editing_area.h"

// The page text file of a text as one string, from the writer that saving
// uses: the lines are the counted lines of the text.
inline std::string PageTextFileBytes(const palvero::MemoryEditingArea& area) {
    std::string out;
    palvero::WritePageTextFile(area, [&out](std::string_view piece) {
        out += piece;
        return true;
    });
    return out;
}

inline std::string PageTextFileBytes(std::vector<std::string> lines) {
    palvero::MemoryEditingArea area;
    // A final break keeps every given line counted, an empty last one too.
    lines.emplace_back();
    area.SetAllLines(std::move(lines));
    return PageTextFileBytes(area);
}
