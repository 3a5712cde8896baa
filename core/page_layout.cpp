#include "page_layout.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "editing_area.h"
#include "page_geometry.h"

namespace palvero {
namespace {

// A text line of this many characters still fits; one more and it is wrapped.
constexpr std::size_t kLongestLine = PageWidth + 1;

// At a separator position a line of 20 or more characters that begins with a
// hyphen closes the page, whatever else it holds.
bool ServesAsSeparator(std::string_view line) {
    return line.size() >= static_cast<std::size_t>(PageWidth) && line.front() == '-';
}

// Separators, also those that wraps pushed off their positions, and any text
// line that looks like one.
bool IsSeparatorLike(std::string_view line) {
    return line.substr(0, 3) == "---";
}

bool PassChanges(int index, std::string_view line) {
    if (IsSeparatorPosition(index)) return !ServesAsSeparator(line);
    return line.size() > kLongestLine;
}

struct Wrapped {
    std::string_view head;
    std::string_view tail;
};

// Breaks at the last space among the first 21 characters and drops that
// space. A line with no space there is broken after its 20th character, so
// that no line is ever refused.
Wrapped Wrap(std::string_view line) {
    const std::size_t space = line.substr(0, kLongestLine).rfind(' ');
    if (space == std::string_view::npos) {
        return {line.substr(0, PageWidth), line.substr(PageWidth)};
    }
    return {line.substr(0, space), line.substr(space + 1)};
}

struct Pass {
    int first = -1;  // the index of the first change; -1 when nothing changes
    int lastChange = -1;
    // The counted lines from `first` on, as views into the area's own lines
    // (or the separator): nothing is copied until the one edit that needs it.
    std::vector<std::string_view> lines;
    bool endsWithBreak = false;
};

// The layout pass over `count` counted lines read through `lineAt`. It keeps
// going where the line-by-line pass would: a line moved down or a tail is the
// next one examined, so it is held back and examined at the next index. Lines
// in front of `checked` are known to need nothing and are not read.
// `expected` guesses how many lines the pass gives, so that the list of them
// is made once.
template <typename LineAt>
Pass RunPass(int count, bool endsWithBreak, LineAt lineAt, int checked = 0,
             std::size_t expected = 0) {
    Pass pass;
    pass.endsWithBreak = endsWithBreak;
    int first = checked;
    while (first < count && !PassChanges(first, lineAt(first))) ++first;
    if (first == count) return pass;
    pass.first = first;
    pass.lines.reserve(std::max(expected, static_cast<std::size_t>(count - first)) + 16);

    // Views into the area's own lines: a tail of a tail is still part of the
    // line it came from, so a very long line costs no copying of its rest.
    std::string_view heldBack;
    bool holding = false;
    int next = first;
    for (int i = first; holding || next < count; ++i) {
        std::string_view line;
        if (holding) {
            line = heldBack;
            holding = false;
        } else {
            line = lineAt(next++);
        }
        const bool isLastLine = next == count;
        if (IsSeparatorPosition(i)) {
            if (ServesAsSeparator(line)) {
                pass.lines.emplace_back(line);
                continue;
            }
            pass.lines.push_back(kSeparatorLine);
            heldBack = line;
        } else if (line.size() > kLongestLine) {
            const Wrapped wrapped = Wrap(line);
            pass.lines.emplace_back(wrapped.head);
            heldBack = wrapped.tail;
            // Deleting a last line that no line break follows keeps the break
            // in front of it; head and tail then go in front of the empty line
            // left behind, and the text ends with a line break from then on.
            if (isLastLine) pass.endsWithBreak = true;
        } else {
            pass.lines.emplace_back(line);
            continue;
        }
        holding = true;
        pass.lastChange = i;
    }
    return pass;
}

// Makes all lines from `from` on read the `newCount` lines given by
// `newLine` in one edit that spans only the lines that differ, so that the
// window redraws little. False when nothing differs.
template <typename NewLine>
bool ReplaceChangedLines(EditingArea& area, int from, int newCount, NewLine newLine) {
    const int oldCount = area.AllLinesCount() - from;
    const int common = std::min(oldCount, newCount);
    int prefix = 0;
    while (prefix < common && area.Strings(from + prefix) == newLine(prefix)) ++prefix;
    if (prefix == oldCount && prefix == newCount) return false;
    int suffix = 0;
    while (suffix < common - prefix &&
           area.Strings(from + oldCount - 1 - suffix) == newLine(newCount - 1 - suffix)) {
        ++suffix;
    }
    std::vector<std::string> changed;
    changed.reserve(static_cast<std::size_t>(newCount - prefix - suffix));
    for (int k = prefix; k < newCount - suffix; ++k) changed.emplace_back(newLine(k));
    area.ReplaceLines(from + prefix, oldCount - prefix - suffix, std::move(changed));
    return true;
}

void PlaceCaretBehindLine(EditingArea& area, int line) {
    area.SetFocus();
    area.SetSelStart(area.LineIndex(line) + static_cast<int>(area.Strings(line).size()));
}

}  // namespace

void LayoutPages(EditingArea& area) {
    const int count = area.Count();
    // Whether a line needs the pass depends on its text and index alone, and
    // the lines in front of the area's note have kept both since a pass found
    // them in order: the first change cannot lie among them.
    Pass pass = RunPass(
        count, area.AllLinesCount() > count,
        [&area](int i) -> const std::string& { return area.Strings(i); },
        std::min(area.CheckedPrefix(), count));
    if (pass.first < 0) {
        area.SetCheckedPrefix(count);
        return;
    }
    if (pass.endsWithBreak) pass.lines.emplace_back();
    ReplaceChangedLines(area, pass.first, static_cast<int>(pass.lines.size()),
                        [&pass](int k) { return pass.lines[static_cast<std::size_t>(k)]; });
    PlaceCaretBehindLine(area, pass.lastChange + 1);
    // Every line a pass writes is one that the pass leaves alone.
    area.SetCheckedPrefix(area.Count());
}

void RepairFormatting(EditingArea& area, bool& repairInProgress) {
    if (repairInProgress) return;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{repairInProgress};
    repairInProgress = true;

    const int count = area.Count();
    bool endsWithBreak = area.AllLinesCount() > count;
    std::vector<int> kept;
    kept.reserve(static_cast<std::size_t>(count));
    std::size_t keptCharacters = 0;
    for (int i = 0; i < count; ++i) {
        const std::string& line = area.Strings(i);
        if (!IsSeparatorLike(line)) {
            kept.push_back(i);
            keptCharacters += line.size();
        } else if (i == count - 1) {
            // Deleting the last line leaves the line break in front of it.
            endsWithBreak = true;
        }
    }
    // Lines of text that all need wrapping give about one line per 20
    // characters, and a separator comes every 8 lines.
    const std::size_t expected = kept.size() + keptCharacters / PageWidth * 9 / 8;
    Pass pass = RunPass(
        static_cast<int>(kept.size()), endsWithBreak,
        [&](int j) -> const std::string& { return area.Strings(kept[j]); }, 0, expected);
    const int untouched = pass.first < 0 ? static_cast<int>(kept.size()) : pass.first;
    if (pass.endsWithBreak) pass.lines.emplace_back();
    // The kept lines in front of the first change, then what the pass gave.
    ReplaceChangedLines(area, 0, untouched + static_cast<int>(pass.lines.size()),
                        [&](int k) -> std::string_view {
                            if (k < untouched) return area.Strings(kept[k]);
                            return pass.lines[static_cast<std::size_t>(k - untouched)];
                        });

    // The repair ends with a whole pass: nothing is left for the next one.
    area.SetCheckedPrefix(area.Count());
    const int last = area.Count() - 1;
    if (last < 0) {
        area.SetFocus();
        area.SetSelStart(0);
    } else {
        PlaceCaretBehindLine(area, last);
    }
}

void ClearText(EditingArea& area) {
    if (area.Count() <= 1) return;
    // Deleting line 1 again and again ends with the last deletion keeping the
    // line break in front of it: the first line, a break and an empty line.
    area.ReplaceLines(1, area.AllLinesCount() - 1, {std::string()});
}

}  // namespace palvero
