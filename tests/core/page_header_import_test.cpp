/*
 * Checks that page headers read from a file turn into separator lines, with the caret where single
 * edits would leave it. File bytes are split into lines, set in an area and imported; results are
 * held against written-out rows and against the step-by-step reference on the same start text.
 * Random lines then widen that comparison, and a last test sends laid-out text through the file
 * writer and back. Carets count both characters of a line break, so the expected positions do too.
 */
#include "pages/page_header_import.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/page_text_file.h"
#include "formats/text_file_loader.h"
#include "import_reference.h"
#include "page_file_bytes.h"
#include "pages/page_geometry.h"
#include "text/memory_editing_area.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kSep = palvero::kSeparatorLine;
const std::string kEdge = "<------------------>\r\n";
std::string Block(const std::string& number) {
    return kEdge + "<- Strona nr: " + number + " ->\r\n" + kEdge;
}
// Appended piece by piece: GCC 12 at -O3 takes "L" + std::string for a copy
// that may overlap (-Wrestrict).
std::string FileLines(int first, int last) {
    // Both ends count: FileLines(9, 11) gives L9, L10 and L11. Each line has a line end, so a
    // block can follow directly.
    std::string out;
    for (int i = first; i <= last; ++i) out.append("L").append(std::to_string(i)).append("\r\n");
    return out;
}

palvero::MemoryEditingArea Loaded(const std::string& bytes) {
    palvero::MemoryEditingArea area;
    area.SetAllLines(palvero::SplitLoadedText(bytes));
    return area;
}

// The reference starts from a copy taken after the caret is set and before the import, so both
// runs begin with the same lines and caret. A failed ASSERT leaves only this helper; the caller's
// loop goes on with its next case.
void ExpectSameAsStepByStep(const Lines& allLines, int caret, const std::string& what) {
    palvero::MemoryEditingArea fast;
    fast.SetAllLines(allLines);
    fast.SetSelStart(caret);
    palvero::MemoryEditingArea reference = fast;
    palvero::ImportPageHeaders(fast);
    ReferenceImportPageHeaders(reference);
    ASSERT_EQ(fast.AllLines(), reference.AllLines()) << what;
    ASSERT_EQ(fast.SelStart(), reference.SelStart()) << what;
}

TEST(PageHeaderImport, Files) {
    struct Row {
        const char* name;
        std::string file;
        Lines expected;  // all lines, the uncounted empty last one included
        // From a caret at 0, the last edit decides: it ends behind the last separator put in, or
        // where the last header was deleted. In "numbers ignored, repeated" that is the start of
        // "c": "a" and its break take 3, a separator 22, "b" 3, two more separators 44. Text with
        // no header leaves it at 0.
        int caret;
    };
    const Lines example = {"L0", "L1", "L2", "L3",  "L4",  "L5", "L6",
                           "L7", kSep, "L9", "L10", "L11", ""};
    const Row rows[] = {
        // Caret at the start of line 9: eight lines of 2 characters, the separator.
        {"12-line example", Block("000") + FileLines(0, 7) + Block("001") + FileLines(9, 11),
         example, 8 * 4 + 22},
        {"ends with block 001",
         Block("000") + FileLines(0, 7) + Block("001"),
         {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", kSep, ""},
         8 * 4 + 22},
        {"block of page 0 only", Block("000"), {""}, 0},
        {"empty file", "", {""}, 0},
        {"numbers ignored, repeated",
         Block("000") + "a\r\n" + Block("777") + "b\r\n" + Block("777") + Block("000") + "c\r\n",
         {"a", kSep, "b", kSep, kSep, "c", ""},
         3 + 22 + 3 + 22 + 22},
        {"<- alone stays", "<-\r\nx\r\n", {"<-", "x", ""}, 0},
        {"<--x on line 0 and later", "<--x\r\na\r\n<--x\r\nb\r\n", {"a", "b", ""}, 3},
        {"<- x on line 0", "<- x\r\na\r\n", {"a", ""}, 0},
        {"<- x later", "a\r\n<- x\r\nb\r\n", {"a", kSep, "b", ""}, 3 + 22},
        // Line 0 once the block of page 0 has gone.
        {"<- x behind block 000", Block("000") + "<- x\r\na\r\n", {"a", ""}, 0},
        {"empty first text line", Block("000") + "\r\na\r\n", {"", "a", ""}, 0},
        {"file without a final line end", Block("000") + "a\r\n<- x", {"a", kSep, ""}, 3 + 22},
        {"header last, no final line end", "a\r\n<--", {"a", ""}, 3},
        {"text last, no final line end", Block("000") + "a\r\nb", {"a", "b"}, 0},
        {"block 001 last, no final line end",
         Block("000") + "a\r\n" + kEdge + "<- Strona nr: 001 ->\r\n<------------------>",
         {"a", kSep, ""},
         3 + 22},
    };
    for (const Row& row : rows) {
        palvero::MemoryEditingArea area = Loaded(row.file);
        palvero::ImportPageHeaders(area);
        EXPECT_EQ(area.AllLines(), row.expected) << row.name;
        EXPECT_EQ(area.SelStart(), row.caret) << row.name;
        // The same row also goes through the reference, so a wrong expectation written above can't
        // pass for the rule.
        ExpectSameAsStepByStep(palvero::SplitLoadedText(row.file).ToStrings(), 0, row.name);
    }
}

// All lines of the area after loading: the text ends where the file ends,
// with a line break behind the last line only when the file has one.
TEST(TextFileLoader, SplitsAtEachLineEndAndAddsNone) {
    // CR LF is one line end, a lone CR or LF is one each, and LF CR is two, hence the empty line
    // in "a\n\rb". An empty file gives no lines at all, not one empty line; the area then still
    // holds a single empty line.
    const std::pair<std::string, Lines> rows[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"abc\r\n", {"abc", ""}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\r\n\r\n", {"a", "", ""}},
        {"\r", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& [file, lines] : rows) {
        EXPECT_EQ(palvero::SplitLoadedText(file).ToStrings(), lines)
            << testing::PrintToString(file);
    }
}

TEST(PageHeaderImport, LineEndsOpenAlike) {
    const std::string crlf =
        Block("000") + FileLines(0, 7) + Block("001") + "\r\n" + FileLines(10, 11);
    for (const char* end : {"\n", "\r"}) {
        std::string other;
        for (std::size_t i = 0; i < crlf.size(); ++i) {
            if (crlf.compare(i, 2, "\r\n") == 0) {
                other += end;
                // Steps over the LF of the pair just replaced; otherwise it would be copied as a
                // second line end.
                ++i;
            } else {
                other += crlf[i];
            }
        }
        palvero::MemoryEditingArea expected = Loaded(crlf);
        palvero::MemoryEditingArea area = Loaded(other);
        palvero::ImportPageHeaders(expected);
        palvero::ImportPageHeaders(area);
        EXPECT_EQ(area.AllLines(), expected.AllLines()) << (end[0] == '\n' ? "LF" : "CR");
        EXPECT_EQ(area.SelStart(), expected.SelStart());
        EXPECT_EQ(area.AllLines()[9], "");
    }
}

TEST(PageHeaderImport, MatchesStepByStepOnRandomTexts) {
    // The pieces sit close to the header rule: "<-" is too short to be one, "<- " is just long
    // enough and makes a separator, "<-x" is only deleted, and "x<- y" has the mark in the wrong
    // place.
    const std::string pieces[] = {"",
                                  "a",
                                  "abc",
                                  "<",
                                  "<-",
                                  "<--",
                                  "<- ",
                                  "<- x",
                                  "<-x",
                                  "-",
                                  kSep,
                                  "x<- y",
                                  "<------------------>",
                                  "<- Strona nr: 001 ->"};
    // The fixed seed repeats the same sequence, so the round number in a failure message is enough
    // to find the text again.
    std::mt19937 random(20261215);
    for (int round = 0; round < 3000; ++round) {
        const int count = std::uniform_int_distribution<int>(0, 30)(random);
        Lines lines;
        for (int i = 0; i < count; ++i) {
            lines.push_back(pieces[std::uniform_int_distribution<std::size_t>(
                0, std::size(pieces) - 1)(random)]);
        }
        // Loaded texts end with a line break; others may not.
        if (random() % 4 != 0 || lines.empty() || lines.back().empty()) lines.emplace_back();
        // This area serves only to measure the text. The caret may be drawn anywhere from 0 to the
        // very end, even between the CR and LF of a line break.
        palvero::MemoryEditingArea sized;
        sized.SetAllLines(lines);
        const int caret = std::uniform_int_distribution<int>(0, sized.TextLength())(random);
        ExpectSameAsStepByStep(lines, caret, "round " + std::to_string(round));
    }
}

TEST(PageHeaderImport, SavedLaidOutTextsOpenUnchanged) {
    // Windows-1250 letters, spaces, hyphens and '<' in any place, but no line
    // of 3 or more characters beginning with "<-" and line 0 never empty.
    const std::string alphabet = "ab \xB3\xB9-<z\xA3";
    std::mt19937 random(4);
    for (int round = 0; round < 500; ++round) {
        const int count = std::uniform_int_distribution<int>(1, 60)(random);
        Lines lines;
        for (int i = 0; i < count; ++i) {
            // Separators must stand at their page positions here, since the import has to bring
            // them back at the same indexes from the saved bytes.
            if (palvero::IsSeparatorPosition(i)) {
                lines.push_back(kSep);
                continue;
            }
            std::string line;
            // Draws again until the line can't be taken for a header: "<-a" would be deleted on
            // opening, while "<-" alone is kept.
            do {
                line.clear();
                const int length = std::uniform_int_distribution<int>(i == 0 ? 1 : 0, 25)(random);
                for (int c = 0; c < length; ++c) line += alphabet[random() % alphabet.size()];
            } while (line.size() >= 3 && line.compare(0, 2, "<-") == 0);
            lines.push_back(line);
        }
        // The empty last line stands for the line break behind the last text line and must come
        // back as well.
        lines.emplace_back();
        palvero::MemoryEditingArea saved;
        saved.SetAllLines(lines);
        palvero::MemoryEditingArea opened = Loaded(PageTextFileBytes(saved));
        palvero::ImportPageHeaders(opened);
        ASSERT_EQ(opened.AllLines(), lines) << "round " << round;
    }
}

}  // namespace
