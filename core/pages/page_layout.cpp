#include "pages/page_layout.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_geometry.h"
#include "text/editing_area.h"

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
    int lastChange = -1;  // the index of the last change
    bool endsWithBreak = false;
};

// The first of `count` counted lines, read through `lineAt`, that the layout
// pass changes; `count` when it changes none. Lines in front of `checked` are
// known to need nothing and are not read.
template <typename LineAt>
int FirstChange(int count, LineAt lineAt, int checked) {
    int first = checked;
    while (first < count && !PassChanges(first, lineAt(first))) ++first;
    return first;
}

// The layout pass from `first`, the first line it changes, on: gives every
// line from there to `emit`, as views into the area's own lines or the
// separator. It keeps going where the line-by-line pass would: a line moved
// down or a tail is the next one examined, so it is held back and examined
// at the next index.
template <typename LineAt, typename Emit>
Pass RunPassFrom(int first, int count, bool endsWithBreak, LineAt lineAt, Emit emit) {
    Pass pass;
    pass.endsWithBreak = endsWithBreak;
    // A tail of a tail is still part of the line it came from, so a very long
    // line costs no copying of its rest.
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
                emit(line);
                continue;
            }
            emit(kSeparatorLine);
            heldBack = line;
        } else if (line.size() > kLongestLine) {
            const Wrapped wrapped = Wrap(line);
            emit(wrapped.head);
            heldBack = wrapped.tail;
            // Deleting a last line that no line break follows keeps the break
            // in front of it; head and tail then go in front of the empty line
            // left behind, and the text ends with a line break from then on.
            if (isLastLine) pass.endsWithBreak = true;
        } else {
            emit(line);
            continue;
        }
        holding = true;
        pass.lastChange = i;
    }
    return pass;
}

// Takes the area's new lines one by one, from line `from` to the end, and
// makes the area read them in one edit that spans only the lines that
// differ, so that the window redraws little. Lines equal to the area's own
// are not copied: a repair of a text that is in order copies nothing.
class NewLines {
public:
    // `expected` lines of `expectedBytes` bytes are room enough for most
    // results; more costs a move of what was added.
    NewLines(EditingArea& area, int from, std::size_t expected, std::size_t expectedBytes = 0)
        : area_(area),
          from_(from),
          oldCount_(area.AllLinesCount() - from),
          expected_(expected),
          expectedBytes_(expectedBytes) {}

    void Add(std::string_view line) {
        if (!differs_) {
            if (added_ < oldCount_ && area_.Strings(from_ + added_) == line) {
                ++added_;
                return;
            }
            differs_ = true;
            prefix_ = added_;
            changed_.reserve(expected_ > static_cast<std::size_t>(added_) ? expected_ - added_ : 16,
                             expectedBytes_);
        }
        changed_.push_back(line);
        ++added_;
    }

    void Apply() {
        if (!differs_) {
            if (added_ == oldCount_) return;
            prefix_ = added_;
        }
        const int oldRest = oldCount_ - prefix_;
        const int common = std::min(static_cast<int>(changed_.size()), oldRest);
        int suffix = 0;
        while (suffix < common && area_.Strings(from_ + oldCount_ - 1 - suffix) ==
                                      changed_[changed_.size() - 1 - suffix]) {
            ++suffix;
        }
        changed_.resize(changed_.size() - static_cast<std::size_t>(suffix));
        area_.ReplaceLines(from_ + prefix_, oldRest - suffix, std::move(changed_));
    }

private:
    EditingArea& area_;
    const int from_;
    const int oldCount_;
    const std::size_t expected_;
    const std::size_t expectedBytes_;
    int added_ = 0;
    int prefix_ = 0;
    bool differs_ = false;
    LineBlock changed_;
};

// Follows a repair's result line by line from line `from`, in front of which
// it is known to be in order, and finds how far it consists of whole pages
// that another repair gives back unchanged: every separator exact, every
// text line short enough, none that a repair would remove (beginning with
// "---") and none at a page's start that could stand in for the separator
// in front of it.
class RepairedPages {
public:
    explicit RepairedPages(int from) : next_(from), prefix_(from) {}

    void Add(std::string_view line) {
        if (broken_) return;
        const int i = next_++;
        if (IsSeparatorPosition(i)) {
            prefix_ = i;
            broken_ = line != kSeparatorLine;
        } else {
            broken_ = line.size() > kLongestLine || IsSeparatorLike(line) ||
                      (i > 0 && IsSeparatorPosition(i - 1) && ServesAsSeparator(line));
        }
    }
    // Lines [0, Prefix()) are such pages; it is 0 or a separator position.
    int Prefix() const { return prefix_; }
    // Whether every line added so far belongs to such pages.
    bool Holds() const { return !broken_; }

private:
    int next_;
    int prefix_;
    bool broken_ = false;
};

void PlaceCaretBehindLine(EditingArea& area, int line) {
    area.SetSelStart(area.LineIndex(line) + static_cast<int>(area.Strings(line).size()));
}

}  // namespace

void LayoutPages(EditingArea& area) {
    const int count = area.Count();
    // Whether a line needs the pass depends on its text and index alone, and
    // the lines in front of the area's note have kept both since a pass found
    // them in order: the first change cannot lie among them.
    const auto lineAt = [&area](int i) { return area.Strings(i); };
    const int first = FirstChange(count, lineAt, std::min(area.CheckedPrefix(), count));
    if (first == count) {
        area.SetCheckedPrefix(count);
        return;
    }
    NewLines lines(area, first, static_cast<std::size_t>(count - first) + 16);
    const Pass pass = RunPassFrom(first, count, area.AllLinesCount() > count, lineAt,
                                  [&lines](std::string_view line) { lines.Add(line); });
    if (pass.endsWithBreak) lines.Add({});
    lines.Apply();
    PlaceCaretBehindLine(area, pass.lastChange + 1);
    // Every line a pass writes is one that the pass leaves alone.
    area.SetCheckedPrefix(area.Count());
}

void NoteLaidOutLines(EditingArea& area) {
    const auto lineAt = [&area](int i) { return area.Strings(i); };
    const int checked = FirstChange(area.Count(), lineAt, 0);
    area.SetCheckedPrefix(checked);
    // The pages in front of that which a repair gives back as they are.
    RepairedPages pages(0);
    for (int i = 0; i < checked && pages.Holds(); ++i) pages.Add(lineAt(i));
    area.SetRepairedPrefix(pages.Prefix());
}

void RepairFormatting(EditingArea& area, bool& repairInProgress) {
    if (repairInProgress) return;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{repairInProgress};
    repairInProgress = true;

    const int count = area.Count();
    // The whole pages in front of the area's note come back unchanged, and
    // the pass reaches the next separator position with every text line of
    // theirs used up: the repair starts there, as if it had run through them.
    int from = std::min(area.RepairedPrefix(), count);
    while (from > 0 && (from == count || !IsSeparatorPosition(from))) --from;
    bool endsWithBreak = area.AllLinesCount() > count;
    std::vector<int> kept;
    kept.reserve(static_cast<std::size_t>(count - from));
    std::size_t keptCharacters = 0;
    for (int i = from; i < count; ++i) {
        const std::string_view line = area.Strings(i);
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
    // Their bytes: the text's, a separator's for every 9 lines, and room to
    // type on, as the result becomes the area's text.
    const std::size_t expectedBytes = (keptCharacters + expected / 9 * PageWidth) * 9 / 8 + 64;
    // Indexed as the lines of the result: the first kept line lands at `from`.
    const int end = from + static_cast<int>(kept.size());
    const auto keptLine = [&](int i) { return area.Strings(kept[i - from]); };
    const int first = FirstChange(end, keptLine, from);
    // The kept lines in front of the first change, then what the pass gives.
    NewLines lines(area, from, expected, expectedBytes);
    RepairedPages repaired(from);
    const auto add = [&](std::string_view line) {
        lines.Add(line);
        repaired.Add(line);
    };
    for (int i = from; i < first; ++i) add(keptLine(i));
    if (first < end)
        endsWithBreak = RunPassFrom(first, end, endsWithBreak, keptLine, add).endsWithBreak;
    if (endsWithBreak) lines.Add({});
    lines.Apply();

    // The repair ends with a whole pass: nothing is left for the next one.
    area.SetCheckedPrefix(area.Count());
    area.SetRepairedPrefix(repaired.Prefix());
    const int last = area.Count() - 1;
    if (last < 0) {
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
