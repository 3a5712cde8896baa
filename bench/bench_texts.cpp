/*
 * Generates repeatable texts from fixed seeds, joins them into file contents and caches them by
 * line count. Each generator call starts a fresh Random, so a shorter text is the beginning of a
 * longer one. Changing the word list, a seed or the order of draws changes the benchmark input.
 */
#include "bench_texts.h"

#include <array>
#include <cstdint>
#include <map>

#include "pages/page_geometry.h"

namespace {

// Words in Windows-1250: "łódź" is 0xB3 0xF3 0x64 0x9F.
const std::array<std::string, 16> kWords = {"ala",    "ma",       "kota",    "\xB3\xF3\x64\x9F",
                                            "strona", "tekst",    "pies",    "morze",
                                            "las",    "g\xF3ra",  "zielony", "wiatr",
                                            "noc",    "dzie\xF1", "miasto",  "rzeka"};

// A small deterministic generator: the texts must not change between runs.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Next() {
        // A zero state would stay zero through these shifts, so the seed must not be zero.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Both ends are included: for 15 and 20, Next() % 6 gives 0 to 5, added to 15. `high` must not
    // be below `low`.
    int Between(int low, int high) { return low + static_cast<int>(Next() % (high - low + 1)); }

private:
    std::uint32_t state_;
};

// Words separated by single spaces, `length` characters exactly; the last
// word is cut or padded with letters to fit.
std::string Line(Random& random, int length) {
    std::string line;
    while (static_cast<int>(line.size()) < length) {
        if (!line.empty()) line += ' ';
        line += kWords[random.Next() % kWords.size()];
    }
    // The loop ends at or beyond `length`, so this cuts. With length 4, "ala ma" becomes "ala ",
    // and the trailing space then becomes 'y': "alay". `length` must be at least 1, since back()
    // needs a character.
    line.resize(static_cast<std::size_t>(length), 'x');
    if (line.back() == ' ') line.back() = 'y';
    return line;
}

}  // namespace

std::vector<std::string> LaidOutLines(int count) {
    Random random(12345);
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // A separator position draws nothing from the generator.
        lines.push_back(palvero::IsSeparatorPosition(i) ? palvero::kSeparatorLine
                                                        : Line(random, random.Between(15, 20)));
    }
    return lines;
}

std::vector<std::string> UnwrappedLines(int count) {
    Random random(67890);
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) lines.push_back(Line(random, random.Between(40, 60)));
    return lines;
}

std::string JoinWithLineFeeds(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 1;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

namespace {

template <typename Make>
const std::vector<std::string>& Cached(std::map<int, std::vector<std::string>>& texts, int count,
                                       Make make) {
    // An empty entry is added only for a new count, then filled. Map references survive later
    // insertions, so callers may hold texts of several sizes at once.
    auto [it, added] = texts.try_emplace(count);
    if (added) it->second = make(count);
    return it->second;
}

}  // namespace

const std::vector<std::string>& CachedLaidOut(int count) {
    static std::map<int, std::vector<std::string>> texts;
    return Cached(texts, count, LaidOutLines);
}

const std::vector<std::string>& CachedUnwrapped(int count) {
    // A map of its own, because the count alone is the key and would collide with the laid-out
    // texts.
    static std::map<int, std::vector<std::string>> texts;
    return Cached(texts, count, UnwrappedLines);
}
