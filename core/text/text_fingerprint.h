#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace palvero {

class EditingArea;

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
// The fingerprint of the area's whole text.
TextFingerprint FingerprintOf(const EditingArea& area);

// The same, worked out from the lines one by one while another pass reads
// them anyway (saving), so that the text is read once.
class FingerprintBuilder {
public:
    FingerprintBuilder();
    ~FingerprintBuilder();
    FingerprintBuilder(const FingerprintBuilder&) = delete;
    FingerprintBuilder& operator=(const FingerprintBuilder&) = delete;

    // The next line of the text.
    void AddLine(std::string_view line);
    // The next bytes of the text as they stand, line breaks included; for a
    // text given this way alone.
    void AddText(std::string_view bytes) { Feed(bytes.data(), bytes.size()); }
    TextFingerprint Finish();

private:
    void Feed(const char* data, std::size_t size);

    struct State;
    std::unique_ptr<State> state_;
    TextFingerprint fingerprint_;
    bool first_ = true;
};

}  // namespace palvero
