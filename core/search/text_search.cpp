#include "search/text_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <future>
#include <limits>
#include <string>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "encoding/windows1250_case.h"
#include "text/editing_area.h"
#include "text/memory_editing_area.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace palvero {
namespace {

// Lines read at a time: the scan looks ahead over as many lines as lie
// back to back in memory (see Run).
constexpr int kRunLines = 256;

// Consecutive lines whose bytes lie back to back in memory, as the memory
// area keeps most of them. Every byte from the run's start to its end
// belongs to one of its lines, so the scan reads the run as one string, 16
// bytes at a time, instead of stopping at every line's end.
struct Run {
    std::array<std::string_view, kRunLines> lines;  // in the order of the text
    int count = 0;

    const unsigned char* Bytes() const {
        return reinterpret_cast<const unsigned char*>(lines[0].data());
    }
    int Size() const {
        const std::string_view last = lines[static_cast<std::size_t>(count - 1)];
        return static_cast<int>(last.data() + last.size() - lines[0].data());
    }
    // Where line k starts in the run.
    int Start(int k) const {
        return static_cast<int>(lines[static_cast<std::size_t>(k)].data() - lines[0].data());
    }
};

bool Adjacent(std::string_view first, std::string_view second) {
    return first.data() + first.size() == second.data();
}

// A byte of the folded pattern and the other byte that folds to it (its
// capital), or itself twice.
struct Variants {
    unsigned char a = 0;
    unsigned char b = 0;
    bool Has(unsigned char byte) const { return byte == a || byte == b; }
};

// One search: the folded pattern and the area it reads. A match starting at
// column c of a line of length n lies inside that line when c + m <= n;
// otherwise it runs over the line break at pattern index n - c, which must
// be a space. So each line has two kinds of candidates: the columns
// [0, n - m], found by a scan for the pattern's first and last bytes, and
// the few columns n - s for the spaces s of the pattern, checked one by one.
class Search {
public:
    Search(const EditingArea& area, std::string_view pattern)
        : area_(area),
          // Exactly the in-memory area: a subclass may keep its lines elsewhere.
          memory_(typeid(area) == typeid(MemoryEditingArea)
                      ? static_cast<const MemoryEditingArea*>(&area)
                      : nullptr),
          fold_(Windows1250CaseFolding().data()),
          length_(static_cast<int>(pattern.size())),
          lines_(area.AllLinesCount()) {
        folded_.reserve(pattern.size());
        for (int k = 0; k < length_; ++k) {
            const auto byte = static_cast<unsigned char>(pattern[static_cast<std::size_t>(k)]);
            folded_.push_back(fold_[byte]);
            if (byte == ' ') spaces_.push_back(k);
        }
        if (length_ > 0) {
            first_ = VariantsOf(folded_.front());
            last_ = VariantsOf(folded_.back());
        }
#if defined(__SSE2__)
        firstA_ = _mm_set1_epi8(static_cast<char>(first_.a));
        firstB_ = _mm_set1_epi8(static_cast<char>(first_.b));
        lastA_ = _mm_set1_epi8(static_cast<char>(last_.a));
        lastB_ = _mm_set1_epi8(static_cast<char>(last_.b));
#endif
    }

    int Lines() const {
        return lines_;
    }
    int Length() const {
        return length_;
    }

    // The first match starting at or after `from` and in a line no later
    // than lastLine. A search that reads `stop` set gives up.
    std::optional<std::pair<TextPosition, TextPosition>> Forward(
        TextPosition from, int lastLine, const std::atomic<bool>* stop = nullptr) const {
        Run run;
        int begin = from.column;  // on from's line; 0 on the others
        for (int first = from.line; first <= lastLine; first += run.count, begin = 0) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
            GatherForward(first, lastLine, run);
            if (auto found = ForwardInRun(run, first, begin)) return found;
        }
        return std::nullopt;
    }

    // Forward, with a long stretch of the in-memory area read in two halves
    // at once: a full scan of a million lines takes longer than a frame on
    // one core. The later half counts only when the earlier one has no
    // match, and stops as soon as the earlier one finds one.
    std::optional<std::pair<TextPosition, TextPosition>> ForwardInHalves(TextPosition from,
                                                                         int lastLine) const {
        if (memory_ == nullptr || lastLine - from.line < kHalvesFrom) {
            return Forward(from, lastLine);
        }
        const int middle = from.line + (lastLine - from.line) / 2;
        std::atomic<bool> earlierFound{false};
        std::future<std::optional<std::pair<TextPosition, TextPosition>>> later;
        try {
            later = std::async(std::launch::async, [this, middle, lastLine, &earlierFound] {
                return Forward({middle + 1, 0}, lastLine, &earlierFound);
            });
        } catch (const std::system_error&) {
            // No thread to be had: one scan of it all.
            return Forward(from, lastLine);
        }
        auto found = Forward(from, middle);
        if (found) earlierFound.store(true, std::memory_order_relaxed);
        auto laterFound = later.get();
        return found ? found : laterFound;
    }

    // Stretches shorter than this are read by one thread: starting another
    // costs more than it saves.
    static constexpr int kHalvesFrom = 100000;

    // The last match ending at or before `limit` and starting in a line from
    // firstLine to limit.line.
    std::optional<std::pair<TextPosition, TextPosition>> Backward(TextPosition limit,
                                                                  int firstLine) const {
        Run run;
        for (int top = limit.line; top >= firstLine; top -= run.count) {
            GatherBackward(top, firstLine, run);
            const unsigned char* bytes = run.Bytes();
            Candidates candidates(*this, bytes, run.Size());
            for (int k = run.count - 1; k >= 0; --k) {
                const int line = top - run.count + 1 + k;
                const std::string_view text = run.lines[static_cast<std::size_t>(k)];
                const int n = static_cast<int>(text.size());
                // A match running over this line's break ends in a later
                // line, behind the limit when this is the limit's line.
                if (line < limit.line) {
                    for (const int s : spaces_) {
                        const int column = n - s;
                        TextPosition end;
                        if (column >= 0 && MatchesAcross(line, text, column, end) && end <= limit) {
                            return std::pair{TextPosition{line, column}, end};
                        }
                    }
                }
                const int start = run.Start(k);
                const int last = start + (line == limit.line ? limit.column : n) - length_;
                if (last < start) continue;
                for (int at = candidates.Previous(last); at >= start;
                     at = candidates.Previous(at - 1)) {
                    if (MatchesAt(bytes + at)) {
                        return std::pair{TextPosition{line, at - start},
                                         TextPosition{line, at - start + length_}};
                    }
                }
            }
        }
        return std::nullopt;
    }

private:
    // The places in a run where the pattern's first and last bytes fit, a
    // match or not, and whether or not the place lies inside one line (the
    // caller checks both). Asked in order, forward with rising or backward
    // with falling places, it reads each byte of the run about once.
    class Candidates {
    public:
        Candidates(const Search& search, const unsigned char* bytes, int size)
            : search_(search), bytes_(bytes), size_(size), last_(size - search.length_) {}

        // The first candidate at or after `from`; past the run when none.
        int Next(int from) {
            if (next_ >= from) return next_;
            const int m = search_.length_;
            int at = from;
            for (; at + kBlock + m - 1 <= size_; at += kBlock) {
                if (const unsigned mask = search_.Candidates16(bytes_ + at)) {
                    return next_ = at + std::countr_zero(mask);
                }
            }
            for (; at <= last_; ++at) {
                if (search_.IsCandidate(bytes_ + at)) return next_ = at;
            }
            return next_ = std::numeric_limits<int>::max();
        }

        // The last candidate at or before `to`, which lies at most at
        // size - m; -1 when none.
        int Previous(int to) {
            if (previous_ <= to) return previous_;
            // Blocks [at - 15, at]: they read up to at + m - 1, inside.
            int at = to;
            for (; at >= kBlock - 1; at -= kBlock) {
                if (const unsigned mask = search_.Candidates16(bytes_ + at - (kBlock - 1))) {
                    return previous_ = at - (kBlock - 1) + 31 - std::countl_zero(mask);
                }
            }
            for (; at >= 0; --at) {
                if (search_.IsCandidate(bytes_ + at)) return previous_ = at;
            }
            return previous_ = -1;
        }

    private:
        const Search& search_;
        const unsigned char* bytes_;
        int size_;
        int last_;  // the last place a match fits before the run's end
        // The answers to the last questions: no candidate lies between
        // them and the places asked about.
        int next_ = -1;
        int previous_ = std::numeric_limits<int>::max();
    };

    // The first match starting in a run of lines (the first of them line
    // `first`), from column `begin` of its first line on. Within a line every
    // match inside it starts before any that runs over its break (those start
    // at n - s for a space s of the pattern), so the run is read twice: once
    // for the first match inside a line, scanning the run's bytes as one
    // string and placing each candidate in its line, then line by line, up to
    // that match's line, for matches over a break.
    std::optional<std::pair<TextPosition, TextPosition>> ForwardInRun(const Run& run, int first,
                                                                      int begin) const {
        const unsigned char* bytes = run.Bytes();
        int inLine = run.count;  // the line of the first match inside a line
        int inLineAt = 0;        // where it starts in the run
        Candidates candidates(*this, bytes, run.Size());
        int k = 0;
        int end = static_cast<int>(run.lines[0].size());  // where line k ends
        for (int at = candidates.Next(begin); at <= run.Size() - length_;
             at = candidates.Next(at + 1)) {
            while (at >= end) {
                ++k;
                end =
                    run.Start(k) + static_cast<int>(run.lines[static_cast<std::size_t>(k)].size());
            }
            if (at + length_ <= end && MatchesAt(bytes + at)) {
                inLine = k;
                inLineAt = at;
                break;
            }
        }
        if (!spaces_.empty()) {
            const int* spaces = spaces_.data();
            const int spaceCount = static_cast<int>(spaces_.size());
            for (int j = 0; j < inLine; ++j) {
                const std::string_view text = run.lines[static_cast<std::size_t>(j)];
                const int n = static_cast<int>(text.size());
                const int lowest = j == 0 ? begin : 0;
                for (int i = spaceCount - 1; i >= 0; --i) {
                    const int column = n - spaces[i];
                    TextPosition end;
                    if (column >= lowest && MatchesAcross(first + j, text, column, end)) {
                        return std::pair{TextPosition{first + j, column}, end};
                    }
                }
            }
        }
        if (inLine == run.count) return std::nullopt;
        const int column = inLineAt - run.Start(inLine);
        return std::pair{TextPosition{first + inLine, column},
                         TextPosition{first + inLine, column + length_}};
    }

    Variants VariantsOf(unsigned char folded) const {
        Variants variants{folded, folded};
        for (int b = 0; b < 256; ++b) {
            if (fold_[b] == folded && b != folded) variants.b = static_cast<unsigned char>(b);
        }
        return variants;
    }

    // Lines first.. (up to lastLine) as far as they lie back to back.
    void GatherForward(int first, int lastLine, Run& run) const {
        const int most = std::min(kRunLines, lastLine - first + 1);
        if (memory_ != nullptr) {
            // The lines straight from the line store: no call for each.
            int k = 0;
            memory_->ForEachLine(
                first, most, [&](std::string_view line) { run.lines[std::size_t(k++)] = line; });
            run.count = 1;
            while (run.count < most && Adjacent(run.lines[std::size_t(run.count - 1)],
                                                run.lines[std::size_t(run.count)])) {
                ++run.count;
            }
            return;
        }
        run.lines[0] = area_.Strings(first);
        run.count = 1;
        while (run.count < most) {
            const std::string_view next = area_.Strings(first + run.count);
            if (!Adjacent(run.lines[static_cast<std::size_t>(run.count - 1)], next)) break;
            run.lines[static_cast<std::size_t>(run.count++)] = next;
        }
    }

    // Lines ..top (down to firstLine) as far as they lie back to back.
    void GatherBackward(int top, int firstLine, Run& run) const {
        const int most = std::min(kRunLines, top - firstLine + 1);
        if (memory_ != nullptr) {
            int k = 0;
            memory_->ForEachLine(top - most + 1, most, [&](std::string_view line) {
                run.lines[std::size_t(k++)] = line;
            });
            int lowest = most - 1;
            while (lowest > 0 &&
                   Adjacent(run.lines[std::size_t(lowest - 1)], run.lines[std::size_t(lowest)])) {
                --lowest;
            }
            std::copy(run.lines.begin() + lowest, run.lines.begin() + most, run.lines.begin());
            run.count = most - lowest;
            return;
        }
        std::string_view lowest = area_.Strings(top);
        int count = 1;
        run.lines[static_cast<std::size_t>(kRunLines - 1)] = lowest;
        while (count < most) {
            const std::string_view previous = area_.Strings(top - count);
            if (!Adjacent(previous, lowest)) break;
            lowest = previous;
            run.lines[static_cast<std::size_t>(kRunLines - 1 - count++)] = previous;
        }
        std::copy(run.lines.end() - count, run.lines.end(), run.lines.begin());
        run.count = count;
    }

    // Whether the pattern matches at `at`, all of it inside one line.
    bool MatchesAt(const unsigned char* at) const {
        for (int k = 0; k < length_; ++k) {
            if (fold_[at[k]] != folded_[static_cast<std::size_t>(k)]) return false;
        }
        return true;
    }

    bool IsCandidate(const unsigned char* at) const {
        return first_.Has(at[0]) && last_.Has(at[length_ - 1]);
    }

#if defined(__SSE2__)
    static constexpr int kBlock = 16;
    // Bit p set where at[p] may start a match, judged by the pattern's first
    // and last bytes; reads at[0 .. 15 + m - 1].
    unsigned Candidates16(const unsigned char* at) const {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + length_ - 1));
        const __m128i head =
            _mm_or_si128(_mm_cmpeq_epi8(heads, firstA_), _mm_cmpeq_epi8(heads, firstB_));
        const __m128i tail =
            _mm_or_si128(_mm_cmpeq_epi8(tails, lastA_), _mm_cmpeq_epi8(tails, lastB_));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(head, tail)));
    }
    __m128i firstA_;
    __m128i firstB_;
    __m128i lastA_;
    __m128i lastB_;
#else
    // No blocks: the byte loops do it all.
    static constexpr int kBlock = 1 << 30;
    unsigned Candidates16(const unsigned char*) const {
        return 0;
    }
#endif

    // Whether the pattern matches from `column` of `line` (whose bytes are
    // `text`) on, over line breaks; `end` is then where the match ends.
    bool MatchesAcross(int line, std::string_view text, int column, TextPosition& end) const {
        const auto n = static_cast<int>(text.size());
        // Most lines fail on the first byte: say so before the loop.
        if (column < n
                ? !first_.Has(static_cast<unsigned char>(text[static_cast<std::size_t>(column)]))
                : folded_[0] != ' ') {
            return false;
        }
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
    // The same area when it is the in-memory one, whose lines are read in bulk.
    const MemoryEditingArea* memory_;
    const unsigned char* fold_;
    int length_;
    int lines_;
    std::basic_string<unsigned char> folded_;
    std::vector<int> spaces_;  // ascending
    Variants first_;
    Variants last_;
};

TextPosition Clamped(const EditingArea& area, TextPosition position) {
    if (position.line < 0) return {0, 0};
    const int line = std::min(position.line, area.AllLinesCount() - 1);
    const int length = static_cast<int>(area.Strings(line).size());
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
        found = search.ForwardInHalves(from, lastLine);
        if (!found) {
            // Every match starts before `from`: the first one starts in a
            // line up to from's.
            wrapped = true;
            found = search.ForwardInHalves({0, 0}, from.line);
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
