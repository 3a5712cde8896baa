// Any file opened, saved, opened again and saved again. Opening must keep
// every byte of the file's lines, the one-pass header import must give the
// lines and caret of the line-by-line import, the saved file must have the
// page text file's shape, and the second open must give back what the
// first one held: the separator positions as separators, and one empty
// line 0 fewer when there was one. Then the two saves are the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/page_text_file.h"
#include "formats/text_file_loader.h"
#include "fuzz_checks.h"
#include "import_reference.h"
#include "page_file_bytes.h"
#include "pages/page_geometry.h"
#include "pages/page_header_import.h"
#include "text/memory_editing_area.h"

namespace {

using Lines = std::vector<std::string>;

// The steps of "Otwórz" after the file has been read.
palvero::MemoryEditingArea Open(const std::string& bytes) {
    palvero::MemoryEditingArea area;
    palvero::LineBlock loaded = palvero::SplitLoadedText(bytes);

    // Compared in place: the lines joined and the bytes without their
    // breaks, built as strings for every input, took a tenth of the time.
    std::size_t at = 0;
    bool kept = true;
    for (const std::string_view line : loaded) {
        for (const char c : line) {
            while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n')) ++at;
            kept = kept && at < bytes.size() && bytes[at] == c;
            ++at;
        }
    }
    while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    fuzz::Check(kept && at == bytes.size(), "loading keeps every byte but the line ends");

    area.SetAllLines(std::move(loaded));
    palvero::MemoryEditingArea reference = area;
    palvero::ImportPageHeaders(area);
    ReferenceImportPageHeaders(reference);
    fuzz::CheckSameArea(reference, area, "one-pass import equals the line-by-line import");

    if (area.Count() > 0 && area.Strings(0).empty()) area.Delete(0);
    return area;
}

Lines CountedLines(const palvero::EditingArea& area) {
    Lines lines;
    for (int i = 0; i < area.Count(); ++i) lines.emplace_back(area.Strings(i));
    return lines;
}

void CheckPageTextFileShape(const std::string& file, int count) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\n') {
            fuzz::Check(i > 0 && file[i - 1] == '\r', "every line feed follows a CR");
            ++lines;
        }
    }
    fuzz::Check(file.size() >= 2 && file.compare(file.size() - 2, 2, "\r\n") == 0,
                "the file ends with CR LF");
    const std::size_t expected =
        static_cast<std::size_t>(count) + 3 + 2 * static_cast<std::size_t>(count / 9);
    if (lines != expected) {
        fuzz::Fail("Count + 3 + 2 * (Count / 9) lines",
                   std::to_string(lines) + " lines for Count " + std::to_string(count));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const palvero::MemoryEditingArea first = Open(input);
    const std::string firstSave = PageTextFileBytes(first);
    CheckPageTextFileShape(firstSave, first.Count());

    // What the first save holds, read back: every separator position a
    // separator, and an empty line 0 deleted once more. Read in place from
    // the first text: copies of both texts' lines for every input took a
    // tenth of the time.
    const bool emptyFirstLine = first.Count() > 0 && first.Strings(0).empty();
    const int skipped = emptyFirstLine ? 1 : 0;
    const auto expectedLine = [&first](int i) -> std::string_view {
        return palvero::IsSeparatorPosition(i) ? std::string_view(palvero::kSeparatorLine)
                                               : first.Strings(i);
    };

    const palvero::MemoryEditingArea second = Open(firstSave);
    bool same = second.Count() == first.Count() - skipped;
    for (int i = 0; same && i < second.Count(); ++i) {
        same = second.Strings(i) == expectedLine(i + skipped);
    }
    if (!same) {
        Lines expected;
        for (int i = skipped; i < first.Count(); ++i) expected.emplace_back(expectedLine(i));
        fuzz::Fail("the saved text opens again as it was",
                   "expected\n" + fuzz::Printable(expected) + "reopened\n" +
                       fuzz::Printable(CountedLines(second)));
    }

    const std::string secondSave = PageTextFileBytes(second);
    if (!emptyFirstLine) {
        if (secondSave != firstSave) {
            fuzz::Fail(
                "the two saves give the same bytes",
                "first  " + fuzz::Printable(firstSave) + "\nsecond " + fuzz::Printable(secondSave));
        }
    } else {
        fuzz::Check(secondSave == PageTextFileBytes(CountedLines(second)),
                    "the second save writes the reopened lines");
    }
    return 0;
}
