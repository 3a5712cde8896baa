// Any file opened, saved, opened again and saved again. Opening must keep
// every byte of the file's lines, the one-pass header import must give the
// lines and caret of the line-by-line import, the saved file must have the
// page text file's shape, and the second open must give back what the
// first one held: the separator positions as separators, and one empty
// line 0 fewer when there was one. Then the two saves are the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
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
    const Lines loaded = palvero::SplitLoadedText(bytes).ToStrings();

    std::string kept;
    for (const std::string& line : loaded) kept += line;
    std::string withoutBreaks;
    for (char c : bytes) {
        if (c != '\r' && c != '\n') withoutBreaks += c;
    }
    fuzz::Check(kept == withoutBreaks, "loading keeps every byte but the line ends");

    area.SetAllLines(loaded);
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
    fuzz::Check(lines == expected, "Count + 3 + 2 * (Count / 9) lines",
                std::to_string(lines) + " lines for Count " + std::to_string(count));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const palvero::MemoryEditingArea first = Open(input);
    const std::string firstSave = PageTextFileBytes(first);
    CheckPageTextFileShape(firstSave, first.Count());

    // What the first save holds, read back: every separator position a
    // separator, and an empty line 0 deleted once more.
    Lines expected = CountedLines(first);
    for (std::size_t i = palvero::LinesPerPage - 1; i < expected.size();
         i += palvero::LinesPerPage) {
        expected[i] = palvero::kSeparatorLine;
    }
    const bool emptyFirstLine = !expected.empty() && expected[0].empty();
    if (emptyFirstLine) expected.erase(expected.begin());

    const palvero::MemoryEditingArea second = Open(firstSave);
    const Lines reopened = CountedLines(second);
    if (reopened != expected) {
        fuzz::Fail(
            "the saved text opens again as it was",
            "expected\n" + fuzz::Printable(expected) + "reopened\n" + fuzz::Printable(reopened));
    }

    const std::string secondSave = PageTextFileBytes(second);
    if (!emptyFirstLine) {
        fuzz::Check(
            secondSave == firstSave, "the two saves give the same bytes",
            "first  " + fuzz::Printable(firstSave) + "\nsecond " + fuzz::Printable(secondSave));
    } else {
        fuzz::Check(secondSave == PageTextFileBytes(expected),
                    "the second save writes the reopened lines");
    }
    return 0;
}
