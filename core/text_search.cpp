#include "text_search.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "editing_area.h"
#include "windows1250_case.h"

namespace palvero {
namespace {

// One search: the folded pattern and the area it reads. A match starting at
// column c of a line of length n lies inside that line when c + m <= n;
// otherwise it runs over the line break at pattern index n - c, which must
// be a space. So each line has two kinds of candidates: the columns
// [0, n - m], searched for the pattern's first byte, and the few columns
// n - s for the spaces s of the pattern, checked one by one.
class Search {
public:
    Search(const EditingArea& area, std::string_view pattern)
        : area_(area),
          fold_(Windows1250CaseFolding().data()),
          length_(static_cast<int>(pattern.size())),
          lines_(area.AllLinesCount()) {
        folded_.reserve(pattern.size());
        for (int k = 0; k < length_; ++k) {
            const auto byte = static_cast<unsigned char>(pattern[static_cast<std::size_t>(k)]);
            folded_.push_back(fold_[byte]);
            if (byte == ' ') spaces_.push_back(k);
        }
        // The bytes that fold to the pattern's first one: itself and, for a
        // lower-case letter, its capital. The scan compares with both
        // instead of folding every byte of the text.
        first_ = folded_.empty() ? 0 : folded_[0];
        firstOther_ = first_;
        for (int b = 0; b < 256; ++b) {
            if (fold_[b] == first_ && b != first_) firstOther_ = static_cast<unsigned char>(b);
        }
    }

    int Lines() const { return lines_; }
    int Length() const { return length_; }

    // The first match starting at or after (line, column) and in a line no
    // later than lastLine.
    std::optional<std::pair<TextPosition, TextPosition>> Forward(TextPosition from,
                                                                 int lastLine) const {
        for (int line = from.line; line <= lastLine; ++line) {
            const std::string_view text = area_.Strings(line);
            const int n = static_cast<int>(text.size());
            const int begin = line == from.line ? from.column : 0;
            const int inside = FirstInside(text, begin, n - length_);
            if (inside >= 0)
                return std::pair{TextPosition{line, inside}, TextPosition{line, inside + length_}};
            for (auto s = spaces_.rbegin(); s != spaces_.rend(); ++s) {
                const int column = n - *s;
                if (column < begin) continue;
                TextPosition end;
                if (MatchesAcross(line, text, column, end))
                    return std::pair{TextPosition{line, column}, end};
            }
        }
        return std::nullopt;
    }

    // The last match ending at or before `limit` and starting in a line from
    // firstLine to limit.line.
    std::optional<std::pair<TextPosition, TextPosition>> Backward(TextPosition limit,
                                                                  int firstLine) const {
        for (int line = limit.line; line >= firstLine; --line) {
            const std::string_view text = area_.Strings(line);
            const int n = static_cast<int>(text.size());
            // A match running over this line's break ends in a later line,
            // behind the limit when this is the limit's line.
            if (line < limit.line) {
                for (const int s : spaces_) {
                    const int column = n - s;
                    TextPosition end;
                    if (column >= 0 && MatchesAcross(line, text, column, end) && end <= limit) {
                        return std::pair{TextPosition{line, column}, end};
                    }
                }
            }
            const int last = line == limit.line ? std::min(n, limit.column) - length_ : n - length_;
            const int inside = LastInside(text, last);
            if (inside >= 0)
                return std::pair{TextPosition{line, inside}, TextPosition{line, inside + length_}};
        }
        return std::nullopt;
    }

private:
    bool IsFirst(unsigned char byte) const { return byte == first_ || byte == firstOther_; }

    // Whether the pattern matches the line's bytes at `at`, the first byte
    // already checked and the whole pattern inside the line.
    bool RestMatches(const unsigned char* at) const {
        for (int k = 1; k < length_; ++k) {
            if (fold_[at[k]] != folded_[static_cast<std::size_t>(k)]) return false;
        }
        return true;
    }

    // The first column in [begin, last] where the pattern matches inside
    // the line; -1 if none.
    int FirstInside(std::string_view text, int begin, int last) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        for (int c = std::max(begin, 0); c <= last; ++c) {
            if (IsFirst(bytes[c]) && RestMatches(bytes + c)) return c;
        }
        return -1;
    }

    // The last column in [0, last] where the pattern matches inside the
    // line; -1 if none.
    int LastInside(std::string_view text, int last) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        for (int c = last; c >= 0; --c) {
            if (IsFirst(bytes[c]) && RestMatches(bytes + c)) return c;
        }
        return -1;
    }

    // Whether the pattern matches from `column` of `line` (whose bytes are
    // `text`) on, over line breaks; `end` is then where the match ends.
    bool MatchesAcross(int line, std::string_view text, int column, TextPosition& end) const {
        for (int k = 0; k < length_; ++k) {
            const unsigned char wanted = folded_[static_cast<std::size_t>(k)];
            if (column < static_cast<int>(text.size())) {
                if (fold_[static_cast<unsigned char>(text[static_cast<std::size_t>(column)])] !=
                    wanted) {
                    return false;
                }
                ++column;
            } else {
                if (wanted != ' ' || line + 1 >= lines_) return false;
                ++line;
                text = area_.Strings(line);
                column = 0;
            }
        }
        end = {line, column};
        return true;
    }

    const EditingArea& area_;
    const unsigned char* fold_;
    int length_;
    int lines_;
    std::basic_string<unsigned char> folded_;
    std::vector<int> spaces_;  // ascending
    unsigned char first_ = 0;
    unsigned char firstOther_ = 0;
};

TextPosition Clamped(const EditingArea& area, TextPosition position) {
    const int line = std::clamp(position.line, 0, area.AllLinesCount() - 1);
    const int length = static_cast<int>(area.Strings(line).size());
    if (position.line < 0) return {0, 0};
    if (position.line > line) return {line, length};
    return {line, std::clamp(position.column, 0, length)};
}

}  // namespace

TextPosition PositionOfOffset(const EditingArea& area, int offset) {
    const int line = area.LineFromChar(std::max(offset, 0));
    return Clamped(area, {line, offset - area.LineIndex(line)});
}

int OffsetOfPosition(const EditingArea& area, TextPosition position) {
    position = Clamped(area, position);
    return area.LineIndex(position.line) + position.column;
}

std::optional<TextMatch> FindText(const EditingArea& area, std::string_view pattern,
                                  TextPosition from, SearchDirection direction) {
    if (pattern.empty()) return std::nullopt;
    from = Clamped(area, from);
    const Search search(area, pattern);
    const int lastLine = search.Lines() - 1;
    std::optional<std::pair<TextPosition, TextPosition>> found;
    bool wrapped = false;
    if (direction == SearchDirection::Forward) {
        found = search.Forward(from, lastLine);
        if (!found) {
            // Every match starts before `from`: the first one starts in a
            // line up to from's.
            wrapped = true;
            found = search.Forward({0, 0}, from.line);
        }
    } else {
        found = search.Backward(from, 0);
        if (!found) {
            // Every match ends behind `from`, so the last one starts no
            // earlier than `length` lines before from's: each line it runs
            // over gives it at least its line break.
            wrapped = true;
            found = search.Backward({lastLine, static_cast<int>(area.Strings(lastLine).size())},
                                    std::max(0, from.line - search.Length()));
        }
    }
    if (!found) return std::nullopt;
    TextMatch match;
    match.start = found->first;
    match.end = found->second;
    match.startOffset = area.LineIndex(match.start.line) + match.start.column;
    match.endOffset = area.LineIndex(match.end.line) + match.end.column;
    match.wrapped = wrapped;
    return match;
}

std::optional<TextMatch> FindTextFromOffset(const EditingArea& area, std::string_view pattern,
                                            int offset, SearchDirection direction) {
    return FindText(area, pattern, PositionOfOffset(area, offset), direction);
}

}  // namespace palvero
