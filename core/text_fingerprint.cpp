#include "text_fingerprint.h"

// Header-only use: no library to ship beside the program.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace palvero {

TextFingerprint FingerprintOf(const std::vector<std::string>& lines) {
    XXH3_state_t state;
    XXH3_INITSTATE(&state);
    XXH3_128bits_reset(&state);
    TextFingerprint fingerprint;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            XXH3_128bits_update(&state, "\r\n", 2);
            fingerprint.length += 2;
        }
        XXH3_128bits_update(&state, lines[i].data(), lines[i].size());
        fingerprint.length += lines[i].size();
    }
    const XXH128_hash_t hash = XXH3_128bits_digest(&state);
    fingerprint.hashLow = hash.low64;
    fingerprint.hashHigh = hash.high64;
    return fingerprint;
}

}  // namespace palvero
