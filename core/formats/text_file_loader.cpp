#include "formats/text_file_loader.h"

#include <cstdio>
#include <memory>

#include "error.h"
#include "text/editing_area.h"

namespace palvero {

LineBlock SplitLoadedText(const std::string& bytes) {
    LineBlock lines;
    const std::size_t size = bytes.size();
    // A line for every 32 bytes is a guess; the bytes are known, with room
    // to type on.
    lines.reserve(size / 32 + 1, size + size / 8 + 64);
    const std::string_view all(bytes);
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines.push_back(all.substr(start, i - start));
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // The rest behind the last line end is the last line, empty when the
    // file ends with a line end: the text ends exactly where the file does.
    if (size > 0) lines.push_back(all.substr(start));
    return lines;
}

ReadOutcome ReadTextFile(const std::string& path) {
    return ReadRegularFile(path, kEditingAreaCapacity, kEditingAreaLineCapacity);
}

}  // namespace palvero
