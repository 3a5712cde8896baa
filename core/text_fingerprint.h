#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace palvero {

// Stands for a whole text without keeping a copy of it: its length in bytes
// and a 128-bit hash of its bytes, lines joined by CR LF as the editing area
// holds them. Keeping a copy of a million-line text to compare with would
// double the program's memory; two different texts of the same length share
// a 128-bit hash with a chance far below that of a failing disk.
struct TextFingerprint {
    std::uint64_t length = 0;
    std::uint64_t hashLow = 0;
    std::uint64_t hashHigh = 0;

    friend bool operator==(const TextFingerprint&, const TextFingerprint&) = default;
};

// The fingerprint of the text made of `lines` (all lines, the uncounted
// empty last one included), without building the joined text.
TextFingerprint FingerprintOf(const std::vector<std::string>& lines);

}  // namespace palvero
