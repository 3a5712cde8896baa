#include "page_text_file.h"

#include <charconv>
#include <cstddef>
#include <cstring>

#include "editing_area.h"
#include "page_geometry.h"
#include "zero_filled.h"

namespace palvero {
namespace {

// The header block of page 0; every other block differs only in the page
// number field.
const std::string kBlock =
    "<------------------>\r\n"
    "<- Strona nr: 000 ->\r\n"
    "<------------------>\r\n";
// Where the page number field stands in the block (0-based).
constexpr std::size_t kNumberFieldAt = (PageWidth + 2) + 14;
// Three lines of 20 characters, each with CR LF.
constexpr std::size_t kBlockBytes = 3 * (PageWidth + 2);

// Writes the block of `page` at `out` and returns the end of it.
char* PutBlock(char* out, int page) {
    std::memcpy(out, kBlock.data(), kBlockBytes);
    // The number field as PageNumberField gives it, without building strings:
    // a block comes every 9 lines of a long text.
    char digits[16];
    const std::size_t count =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, page).ptr - digits);
    char* field = out + kNumberFieldAt;
    if (count >= 3) {
        std::memcpy(field, digits, 3);
    } else {
        std::memcpy(field + 3 - count, digits, count);
    }
    return out + kBlockBytes;
}

char* PutLine(char* out, const std::string& line) {
    std::memcpy(out, line.data(), line.size());
    out += line.size();
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// Two passes over any sequence of lines, `line(i)` giving line i: the size,
// then the bytes, copied straight into their place.
template <typename LineAt>
std::string Write(int count, LineAt line) {
    std::size_t size = kBlockBytes;
    for (int i = 0; i < count; ++i) {
        size += IsSeparatorPosition(i) ? kBlockBytes : line(i).size() + 2;
    }
    std::string out(size, '\0');
    char* next = PutBlock(out.data(), 0);
    for (int i = 0; i < count; ++i) {
        next = IsSeparatorPosition(i) ? PutBlock(next, PageOfLine(i) + 1) : PutLine(next, line(i));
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
