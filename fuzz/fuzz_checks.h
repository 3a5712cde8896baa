#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/editing_area.h"
#include "text/memory_editing_area.h"

// What the fuzz targets share: a failed check prints what differed and
// aborts, which libFuzzer records as a crash and keeps the input for.
namespace fuzz {

inline std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

inline std::string Printable(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += "  " + std::to_string(i) + ": \"" + Printable(lines[i]) + "\"\n";
    }
    return out;
}

[[noreturn]] inline void Fail(const char* what, const std::string& details) {
    std::fprintf(stderr, "check failed: %s\n%s\n", what, details.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool condition, const char* what, const std::string& details = {}) {
    if (!condition) Fail(what, details);
}

// Whether two line sequences hold the same lines, read in place: the
// targets compare whole texts after every step, and copies of them into
// strings took most of their time.
template <typename Lines>
bool SameLines(const Lines& expected, const palvero::MemoryEditingArea& actual) {
    const auto count = static_cast<int>(expected.size());
    if (count != actual.AllLinesCount()) return false;
    for (int i = 0; i < count; ++i) {
        if (expected[static_cast<std::size_t>(i)] != actual.Strings(i)) return false;
    }
    return true;
}

inline bool SameLines(const palvero::MemoryEditingArea& expected,
                      const palvero::MemoryEditingArea& actual) {
    if (expected.AllLinesCount() != actual.AllLinesCount()) return false;
    int i = 0;
    bool same = true;
    expected.ForEachLine(0, expected.AllLinesCount(), [&](std::string_view line) {
        same = same && line == actual.Strings(i++);
    });
    return same;
}

inline void CheckSameArea(const palvero::MemoryEditingArea& expected,
                          const palvero::MemoryEditingArea& actual, const char* what) {
    if (expected.SelStart() != actual.SelStart() || !SameLines(expected, actual)) {
        Fail(what, "expected caret " + std::to_string(expected.SelStart()) + ", lines\n" +
                       Printable(expected.AllLines()) + "actual caret " +
                       std::to_string(actual.SelStart()) + ", lines\n" +
                       Printable(actual.AllLines()));
    }
}

}  // namespace fuzz
