#include "page_text_file.h"

#include <cstddef>

#include "editing_area.h"
#include "page_geometry.h"
#include "zero_filled.h"

namespace palvero {
namespace {

const std::string kBlockEdge = "<------------------>";
const std::string kHeaderTemplate = "<- Strona nr: 000 ->";
// Where the page number field stands in the header line (0-based).
constexpr std::size_t kNumberFieldAt = 14;
// Three lines of 20 characters, each with CR LF.
constexpr std::size_t kBlockBytes = 3 * (PageWidth + 2);

void AppendBlock(std::string& out, int page) {
    std::string header = kHeaderTemplate;
    header.replace(kNumberFieldAt, 3, PageNumberField(page));
    out += kBlockEdge;
    out += "\r\n";
    out += header;
    out += "\r\n";
    out += kBlockEdge;
    out += "\r\n";
}

// One pass over any sequence of lines; `line(i)` gives line i.
template <typename LineAt>
std::string Write(int count, LineAt line) {
    std::size_t size = kBlockBytes;
    for (int i = 0; i < count; ++i) {
        size += IsSeparatorPosition(i) ? kBlockBytes : line(i).size() + 2;
    }
    std::string out;
    out.reserve(size);
    AppendBlock(out, 0);
    for (int i = 0; i < count; ++i) {
        if (IsSeparatorPosition(i)) {
            AppendBlock(out, PageOfLine(i) + 1);
        } else {
            out += line(i);
            out += "\r\n";
        }
    }
    return out;
}

}  // namespace

std::string PageNumberField(int page) {
    return ZeroFilled(std::to_string(page), 3).substr(0, 3);
}

std::string PageTextFileBytes(const EditingArea& area) {
    return Write(area.Count(), [&](int i) -> const std::string& { return area.Strings(i); });
}

std::string PageTextFileBytes(const std::vector<std::string>& lines) {
    return Write(static_cast<int>(lines.size()),
                 [&](int i) -> const std::string& { return lines[static_cast<std::size_t>(i)]; });
}

bool SeparatorPositionsHoldText(const EditingArea& area) {
    const int count = area.Count();
    for (int i = LinesPerPage - 1; i < count; i += LinesPerPage) {
        if (area.Strings(i).find_first_not_of('-') != std::string::npos) return true;
    }
    return false;
}

}  // namespace palvero
