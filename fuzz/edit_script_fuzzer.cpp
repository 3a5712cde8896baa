// Random edit scripts on the in-memory editing area, each key going through
// the key handler's steps (the layout pass on the last page, the repair
// when the caret has moved on to a later page, the pass again) before it is
// applied at the caret. Every pass, repair and clearing is compared with the
// line-by-line reference (lines and caret) and must keep every character it
// is not meant to drop; after every repair the page layout must hold.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "layout_reference.h"
#include "pages/page_geometry.h"
#include "pages/page_layout.h"
#include "text/line_change_observer.h"
#include "text/memory_editing_area.h"

namespace {

using palvero::MemoryEditingArea;
using Lines = std::vector<std::string>;

bool StartsWithThreeHyphens(std::string_view s) {
    return s.rfind("---", 0) == 0;
}

bool PassesSeparatorTest(std::string_view s) {
    return s.size() >= static_cast<std::size_t>(palvero::PageWidth) && s[0] == '-';
}

// Memory kept from key to key: copied or appended into, it keeps its
// buffers, where new strings and a new area for every key allocated (and
// ASan filled) them.
// Counts the area's changes: a pass that makes none has left the text as
// it was without a copy of it to compare with.
class ChangeCounter : public palvero::LineChangeObserver {
public:
    void LinesChanged(const MemoryEditingArea&, int, int, int) override { ++changes; }
    int changes = 0;
};

struct Scratch {
    MemoryEditingArea reference;
    // Follows the area the script edits.
    ChangeCounter counter;
    std::string before;
    std::string after;
};

// The characters a pass or repair must keep, in order: all but spaces
// (a wrap drops one) and hyphens (separators come and go). Read in place: a
// copy of all lines for every key took a fifth of the time. Lines [0, from)
// are left out.
void KeptCharacters(const MemoryEditingArea& area, int from, std::string& kept) {
    kept.clear();
    if (from >= area.Count()) return;
    area.ForEachLine(from, area.Count() - from, [&kept](std::string_view line) {
        for (char c : line) {
            if (c != ' ' && c != '-') kept += c;
        }
    });
}

void CheckKept(const std::string& before, const MemoryEditingArea& after, const char* what,
               int from, std::string& now) {
    KeptCharacters(after, from, now);
    if (now != before) {
        fuzz::Fail(what, "before \"" + fuzz::Printable(before) + "\"\nafter  \"" +
                             fuzz::Printable(now) + "\"\n" + fuzz::Printable(after.AllLines()));
    }
}

// Lines [0, laidOut) are as the last checked pass left them: the reference
// need not pass over them again, and as it leaves them as they are, only
// the characters behind them can differ. The whole text is still compared,
// so a pass that touches those lines fails.
void LayoutPages(MemoryEditingArea& area, Scratch& scratch, int laidOut) {
    if (laidOut >= area.Count()) {
        // Every line is as a checked pass left it, so the reference leaves
        // the text and the caret as they are: so must the pass. A pass that
        // rewrites a line with the same bytes is compared in full below.
        const int changesBefore = scratch.counter.changes;
        const int caretBefore = area.SelStart();
        scratch.reference = area;
        palvero::LayoutPages(area);
        if (scratch.counter.changes == changesBefore) {
            fuzz::Check(area.SelStart() == caretBefore,
                        "a pass over laid-out pages keeps the caret");
            return;
        }
        fuzz::CheckSameArea(scratch.reference, area, "a pass over laid-out pages changes nothing");
        return;
    }
    scratch.reference = area;
    KeptCharacters(area, laidOut, scratch.before);
    palvero::LayoutPages(area);
    reference::LayoutPagesFrom(scratch.reference, laidOut);
    fuzz::CheckSameArea(scratch.reference, area, "layout pass equals the reference");
    CheckKept(scratch.before, area, "the layout pass keeps every character but spaces and hyphens",
              laidOut, scratch.after);
}

// After a repair. The one way a line other than the separator can begin
// with "---" is as the tail of a wrap whose break stood in front of three
// hyphens ("a ---b..."): the removal of such lines came before the pass
// that made it. Its head, at most 20 characters, is the text line in front
// of it. Returns whether there is such a tail.
bool CheckLaidOut(const MemoryEditingArea& area) {
    const int count = area.Count();
    bool hyphenTails = false;
    // The whole text is printed only for a failure: printed for every line
    // checked, it took most of the target's time.
    const auto check = [&area](bool condition, const char* what, int line) {
        if (!condition) {
            fuzz::Fail(what,
                       "line " + std::to_string(line) + "\n" + fuzz::Printable(area.AllLines()));
        }
    };
    for (int i = 0; i < count; ++i) {
        const std::string_view s = area.Strings(i);
        if (palvero::IsSeparatorPosition(i)) {
            check(PassesSeparatorTest(s), "every separator position holds a separator", i);
        } else {
            check(s.size() <= 21, "no text line is longer than 21 characters", i);
        }
        // A tail that lands on a separator position and begins with a
        // hyphen passes the separator test and stays there, whatever its
        // length. One that is the separator line itself is one, unless no
        // line follows it: the pass puts a separator only in front of a
        // line, so the next repair removes that one for good.
        const bool separator =
            palvero::IsSeparatorPosition(i) && s == palvero::kSeparatorLine && i + 1 < count;
        if (StartsWithThreeHyphens(s) && !separator) {
            const int head = palvero::IsSeparatorPosition(i - 1) ? i - 2 : i - 1;
            check(head >= 0 && area.Strings(head).size() <= 20,
                  "a line begins with --- only as the tail of a wrap", i);
            hyphenTails = true;
        }
    }
    const int end =
        count == 0 ? 0
                   : area.LineIndex(count - 1) + static_cast<int>(area.Strings(count - 1).size());
    fuzz::Check(area.SelStart() == end, "the caret stands behind the last line");
    return hyphenTails;
}

void RepairFormatting(MemoryEditingArea& area, Scratch& scratch) {
    MemoryEditingArea& reference = scratch.reference;
    reference = area;
    // The characters of the lines the repair keeps.
    scratch.before.clear();
    for (int i = 0; i < area.Count(); ++i) {
        if (StartsWithThreeHyphens(area.Strings(i))) continue;
        for (char c : area.Strings(i)) {
            if (c != ' ' && c != '-') scratch.before += c;
        }
    }
    bool inProgress = false;
    palvero::RepairFormatting(area, inProgress);
    fuzz::Check(!inProgress, "the repair flag is cleared");
    bool referenceInProgress = false;
    reference::RepairFormatting(reference, referenceInProgress);
    fuzz::CheckSameArea(reference, area, "repair equals the reference");
    CheckKept(scratch.before, area,
              "the repair keeps every character of the lines it does not remove", 0, scratch.after);
    const bool hyphenTails = CheckLaidOut(area);

    // A repair while one runs changes nothing.
    MemoryEditingArea& again = scratch.reference;
    again = area;
    inProgress = true;
    palvero::RepairFormatting(again, inProgress);
    fuzz::CheckSameArea(area, again, "a nested repair changes nothing");
    // A second repair gives the same text, unless a tail beginning with
    // "---" is there for it to remove.
    if (!hyphenTails) {
        inProgress = false;
        palvero::RepairFormatting(again, inProgress);
        fuzz::CheckSameArea(area, again, "a second repair changes nothing");
    }
}

void ClearText(MemoryEditingArea& area) {
    MemoryEditingArea reference = area;
    palvero::ClearText(area);
    reference::ClearText(reference);
    fuzz::CheckSameArea(reference, area, "clearing equals the reference");
}

// The caret's line and column.
struct Place {
    int line;
    int column;
};

Place CaretPlace(const MemoryEditingArea& area) {
    const int line = area.LineFromChar(area.SelStart());
    return {line, area.SelStart() - area.LineIndex(line)};
}

// What the control does with a key once the handler is done. The line is
// rebuilt in one buffer kept from key to key: a fresh copy of a long line
// for every key, and a second when the character went in, cost much of the
// target's time in AddressSanitizer's allocator.
std::string& LineBuffer() {
    static std::string buffer;
    return buffer;
}

void ApplyCharacter(MemoryEditingArea& area, char c) {
    const auto [line, column] = CaretPlace(area);
    std::string& s = LineBuffer();
    s.assign(area.Strings(line));
    s.insert(static_cast<std::size_t>(column), 1, c);
    area.ReplaceLines(line, 1, {s});
    area.SetSelStart(area.LineIndex(line) + column + 1);
}

void ApplyEnter(MemoryEditingArea& area) {
    const auto [line, column] = CaretPlace(area);
    std::string& s = LineBuffer();
    s.assign(area.Strings(line));
    const std::string_view whole(s);
    area.ReplaceLines(line, 1,
                      {whole.substr(0, static_cast<std::size_t>(column)),
                       whole.substr(static_cast<std::size_t>(column))});
    area.SetSelStart(area.LineIndex(line + 1));
}

void ApplyBackspace(MemoryEditingArea& area) {
    const auto [line, column] = CaretPlace(area);
    std::string& s = LineBuffer();
    if (column > 0) {
        s.assign(area.Strings(line));
        s.erase(static_cast<std::size_t>(column - 1), 1);
        area.ReplaceLines(line, 1, {s});
        area.SetSelStart(area.LineIndex(line) + column - 1);
    } else if (line > 0) {
        s.assign(area.Strings(line - 1));
        const int join = static_cast<int>(s.size());
        s.append(area.Strings(line));
        area.ReplaceLines(line - 1, 2, {s});
        area.SetSelStart(area.LineIndex(line - 1) + join);
    }
}

class Session {
public:
    explicit Session(MemoryEditingArea& area) : area_(area) {
        area_.SetObserver(&scratch_.counter);
    }
    ~Session() { area_.SetObserver(nullptr); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The key handler's steps, then the key: a character, '\r' or '\b'.
    void Key(char key) {
        if (palvero::CaretPageIndex(area_) == palvero::LastPageIndex(area_)) {
            LayoutPages(area_, scratch_, laidOut_);
            laidOut_ = area_.Count();
            if (palvero::CaretPageIndex(area_) > lastCaretPage_) Repair();
            LayoutPages(area_, scratch_, laidOut_);
        }
        lastCaretPage_ = palvero::CaretPageIndex(area_);
        // The key changes the caret's line, and Backspace at a line's start
        // the one above it too.
        laidOut_ = std::min(laidOut_, std::max(CaretPlace(area_).line - 1, 0));
        if (key == '\r') {
            ApplyEnter(area_);
        } else if (key == '\b') {
            ApplyBackspace(area_);
        } else {
            ApplyCharacter(area_, key);
        }
    }

    void Repair() {
        RepairFormatting(area_, scratch_);
        laidOut_ = area_.Count();
    }
    void Clear() {
        ClearText(area_);
        laidOut_ = 0;
    }

private:
    MemoryEditingArea& area_;
    Scratch scratch_;
    int lastCaretPage_ = 0;
    // Lines [0, laidOut_) are as the last checked layout pass left them.
    int laidOut_ = 0;
};

// Typed characters lean on the ones the rules look at.
char TypedCharacter(FuzzedDataProvider& input) {
    static const char kFavourites[] = {'a', ' ', '-', '<', 'b', ' ', '-', '\xB3'};
    const std::uint8_t pick = input.ConsumeIntegral<std::uint8_t>();
    if (pick < 200) return kFavourites[pick % sizeof kFavourites];
    const char c = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
    return c == '\r' || c == '\n' || c == '\b' ? 'x' : c;
}

std::string LineWithoutBreaks(FuzzedDataProvider& input, std::size_t maxLength) {
    std::string s = input.ConsumeRandomLengthString(maxLength);
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', '-');
    return s;
}

// Every key lays out and checks the whole text, so a script costs about its
// length times the text's: beyond 150 steps an input took tens of
// milliseconds and found nothing a shorter one did not.
constexpr int kMostSteps = 150;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    MemoryEditingArea area;
    Lines start(input.ConsumeIntegralInRange<std::size_t>(0, 40));
    for (std::string& line : start) line = LineWithoutBreaks(input, 48);
    area.SetAllLines(start);
    area.SetSelStart(input.ConsumeIntegral<int>());

    Session session(area);
    for (int step = 0; step < kMostSteps && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 15)) {
            case 0:
                session.Key('\r');
                break;
            case 1:
                session.Key('\b');
                break;
            case 2:  // the caret anywhere, as a click puts it
                area.SetSelStart(input.ConsumeIntegralInRange(-2, area.TextLength() + 2));
                break;
            case 3:  // to the end of the text
                area.SetSelStart(area.TextLength());
                break;
            case 4: {  // one line up or down, at the same column
                const auto [line, column] = CaretPlace(area);
                const int target =
                    std::clamp(line + (input.ConsumeBool() ? 1 : -1), 0, area.AllLinesCount() - 1);
                area.SetSelStart(area.LineIndex(target) + column);
                break;
            }
            case 5:
                session.Repair();
                break;
            case 6:
                session.Clear();
                break;
            case 7: {  // a run of the same character, as a held key gives
                const char c = TypedCharacter(input);
                const int times = input.ConsumeIntegralInRange(1, 30);
                for (int k = 0; k < times; ++k) session.Key(c);
                break;
            }
            default:
                session.Key(TypedCharacter(input));
                break;
        }
    }
    return 0;
}
