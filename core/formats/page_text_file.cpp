#include "formats/page_text_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>

#include "pages/page_geometry.h"
#include "pages/zero_filled.h"
#include "text/editing_area.h"
#include "text/memory_editing_area.h"
#include "text/text_fingerprint.h"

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

// The block of `page`.
std::array<char, kBlockBytes> Block(int page) {
    std::array<char, kBlockBytes> block;
    std::memcpy(block.data(), kBlock.data(), kBlockBytes);
    // The number field as PageNumberField gives it, without building strings:
    // a block comes every 9 lines of a long text.
    char digits[16];
    const std::size_t count =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, page).ptr - digits);
    char* field = block.data() + kNumberFieldAt;
    if (count >= 3) {
        std::memcpy(field, digits, 3);
    } else {
        std::memcpy(field + 3 - count, digits, count);
    }
    return block;
}

// Hands the file's bytes to `append(data, size, isText)` in order, for any
// sequence of lines, `line(i)` giving line i, and the text the file leaves
// out (the lines at separator positions, with their breaks) to
// `dropped(data, size)`. `isText` tells the text's own bytes: a line, and
// the break behind it unless that line is the text's last (the text has
// `allLines` lines, the uncounted empty one included).
template <typename LineAt, typename Append, typename Dropped>
void PutPages(int count, int allLines, LineAt line, Append append, Dropped dropped) {
    static constexpr char kLineEnd[] = {'\r', '\n'};
    append(Block(0).data(), kBlockBytes, false);
    for (int i = 0; i < count; ++i) {
        const std::string_view text = line(i);
        const bool breakIsText = i + 1 < allLines;
        if (IsSeparatorPosition(i)) {
            dropped(text.data(), text.size());
            if (breakIsText) dropped(kLineEnd, sizeof kLineEnd);
            append(Block(PageOfLine(i) + 1).data(), kBlockBytes, false);
        } else {
            append(text.data(), text.size(), true);
            append(kLineEnd, sizeof kLineEnd, breakIsText);
        }
    }
}

}  // namespace

std::string PageNumberField(int page) {
    return ZeroFilled(std::to_string(page), 3).substr(0, 3);
}

bool WritePageTextFile(const MemoryEditingArea& area,
                       const std::function<bool(std::string_view)>& put,
                       TextFingerprint* fingerprint) {
    // Pieces of a mebibyte: a long text is never held a second time in
    // memory, and the buffer is the same memory throughout. A short text
    // gets a buffer of its own file's size: a mebibyte for every save of a
    // few lines is fresh memory mapped, faulted in and unmapped each time.
    constexpr std::size_t kMostPiece = std::size_t{1} << 20;
    const std::size_t pages = static_cast<std::size_t>(area.Count() / LinesPerPage) + 1;
    const std::size_t fileBytes =
        static_cast<std::size_t>(area.TextLength()) + 2 + pages * kBlockBytes;
    const std::size_t piece = std::min(kMostPiece, fileBytes);
    const auto buffer = std::make_unique_for_overwrite<char[]>(piece);
    char* const begin = buffer.get();
    char* next = begin;
    // The text's own bytes are hashed where the piece holds them, in runs,
    // rather than copied a second time line by line: [hashedTo, next) is
    // text not yet hashed.
    std::optional<FingerprintBuilder> text;
    if (fingerprint) text.emplace();
    char* hashedTo = begin;
    const auto hash = [&](const char* data, std::size_t n) {
        if (text) text->AddText(std::string_view(data, n));
    };
    const auto hashPending = [&] {
        hash(hashedTo, static_cast<std::size_t>(next - hashedTo));
        hashedTo = next;
    };
    bool written = true;
    const auto flush = [&] {
        hashPending();
        if (written && next != begin) {
            written = put(std::string_view(begin, static_cast<std::size_t>(next - begin)));
        }
        next = begin;
        hashedTo = begin;
    };
    const auto append = [&](const char* data, std::size_t n, bool isText) {
        if (!written) return;
        if (n > piece - static_cast<std::size_t>(next - begin)) {
            flush();
            // A line longer than a piece goes out as it is.
            if (n > piece) {
                if (isText) hash(data, n);
                written = written && put(std::string_view(data, n));
                return;
            }
        }
        if (!isText) hashPending();
        // An empty line of a new area has no address to copy from.
        if (n > 0) std::memcpy(next, data, n);
        next += n;
        if (!isText) hashedTo = next;
    };
    const auto dropped = [&](const char* data, std::size_t n) {
        hashPending();
        hash(data, n);
    };
    PutPages(
        area.Count(), area.AllLinesCount(), [&area](int i) { return area.Strings(i); }, append,
        dropped);
    flush();
    if (!written) return false;
    // The uncounted empty last line adds no byte; the break in front of it
    // went with the line before.
    if (fingerprint) *fingerprint = text->Finish();
    return true;
}

bool SeparatorPositionsHoldText(const EditingArea& area) {
    const int count = area.Count();
    // The pages a repair gives back unchanged have exact separators (see
    // RepairedPrefix): a long text just opened or repaired is not read.
    const int checked = std::max(area.RepairedPrefix(), 0);
    const int first = checked / LinesPerPage * LinesPerPage + LinesPerPage - 1;
    for (int i = first; i < count; i += LinesPerPage) {
        if (area.Strings(i).find_first_not_of('-') != std::string::npos) return true;
    }
    return false;
}

}  // namespace palvero
