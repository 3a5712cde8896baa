#include "text_fingerprint.h"

// Header-only use: no library to ship beside the program.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

namespace palvero {

TextFingerprint FingerprintOf(const std::vector<std::string>& lines) {
    XXH3_state_t state;
    XXH3_INITSTATE(&state);
    XXH3_128bits_reset(&state);
    TextFingerprint fingerprint;
    // Short lines hashed one by one cost more in calls than in bytes: they
    // are gathered into a buffer first. The hash of a stream does not depend
    // on how it is cut.
    char buffer[1 << 16];
    std::size_t used = 0;
    const auto feed = [&](const char* data, std::size_t size) {
        fingerprint.length += size;
        if (used + size > sizeof buffer) {
            XXH3_128bits_update(&state, buffer, used);
            used = 0;
        }
        if (size > sizeof buffer) {
            XXH3_128bits_update(&state, data, size);
            return;
        }
        std::memcpy(buffer + used, data, size);
        used += size;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) feed("\r\n", 2);
        feed(lines[i].data(), lines[i].size());
    }
    XXH3_128bits_update(&state, buffer, used);
    const XXH128_hash_t hash = XXH3_128bits_digest(&state);
    fingerprint.hashLow = hash.low64;
    fingerprint.hashHigh = hash.high64;
    return fingerprint;
}

}  // namespace palvero
