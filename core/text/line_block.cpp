#include "text/line_block.h"

#include <limits>

#include "error.h"

namespace palvero {

LineBlock::LineBlock(std::initializer_list<std::string_view> lines) {
    std::size_t bytes = 0;
    for (std::string_view line : lines) bytes += line.size();
    reserve(lines.size(), bytes);
    for (std::string_view line : lines) push_back(line);
}

LineBlock::LineBlock(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size();
    // With room, as a text put into an area is typed on.
    reserve(lines.size(), bytes + bytes / 8 + 64);
    for (const std::string& line : lines) push_back(line);
}

void LineBlock::reserve(std::size_t lines, std::size_t bytes) {
    ends_.reserve(lines);
    bytes_.reserve(bytes);
}

void LineBlock::push_back(std::string_view line) {
    // Offsets are 32 bits: a text is never near 4 GiB (the area holds 64 MiB).
    if (bytes_.size() + line.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw Error("Text exceeds memo capacity");
    }
    if (!bytes_.empty() && line.data() >= bytes_.data() &&
        line.data() < bytes_.data() + bytes_.size()) {
        // A line of this block: copied first, as growing may move it.
        const std::string copy(line);
        bytes_.insert(bytes_.end(), copy.begin(), copy.end());
    } else {
        bytes_.insert(bytes_.end(), line.begin(), line.end());
    }
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

void LineBlock::resize(std::size_t lines) {
    if (lines >= ends_.size()) return;
    ends_.resize(lines);
    bytes_.resize(lines == 0 ? 0 : ends_.back());
}

std::vector<std::string> LineBlock::ToStrings() const {
    return std::vector<std::string>(begin(), end());
}

}  // namespace palvero
