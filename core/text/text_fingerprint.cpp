#include "text/text_fingerprint.h"

#include "text/editing_area.h"

// Header-only use: no library to ship beside the program.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

namespace palvero {

// Short lines hashed one by one cost more in calls than in bytes: they are
// gathered into a buffer first. The hash of a stream does not depend on how
// it is cut.
struct FingerprintBuilder::State {
    XXH3_state_t hash;
    char buffer[1 << 16];
    std::size_t used = 0;
};

FingerprintBuilder::FingerprintBuilder() : state_(std::make_unique<State>()) {
    XXH3_INITSTATE(&state_->hash);
    XXH3_128bits_reset(&state_->hash);
}

FingerprintBuilder::~FingerprintBuilder() = default;

void FingerprintBuilder::Feed(const char* data, std::size_t size) {
    // An empty line of a new area has no bytes at all, and no address.
    if (size == 0) return;
    State& state = *state_;
    fingerprint_.length += size;
    if (state.used + size > sizeof state.buffer) {
        XXH3_128bits_update(&state.hash, state.buffer, state.used);
        state.used = 0;
    }
    if (size > sizeof state.buffer) {
        XXH3_128bits_update(&state.hash, data, size);
        return;
    }
    std::memcpy(state.buffer + state.used, data, size);
    state.used += size;
}

void FingerprintBuilder::AddLine(std::string_view line) {
    if (!first_) Feed("\r\n", 2);
    first_ = false;
    Feed(line.data(), line.size());
}

TextFingerprint FingerprintBuilder::Finish() {
    XXH3_128bits_update(&state_->hash, state_->buffer, state_->used);
    state_->used = 0;
    const XXH128_hash_t hash = XXH3_128bits_digest(&state_->hash);
    fingerprint_.hashLow = hash.low64;
    fingerprint_.hashHigh = hash.high64;
    return fingerprint_;
}

TextFingerprint FingerprintOf(const std::vector<std::string>& lines) {
    FingerprintBuilder builder;
    for (const std::string& line : lines) builder.AddLine(line);
    return builder.Finish();
}

TextFingerprint FingerprintOf(const EditingArea& area) {
    FingerprintBuilder builder;
    for (int i = 0; i < area.AllLinesCount(); ++i) builder.AddLine(area.Strings(i));
    return builder.Finish();
}

}  // namespace palvero
