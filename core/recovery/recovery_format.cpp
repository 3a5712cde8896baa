#include "recovery/recovery_format.h"

// Header-only use: no library to ship beside the program.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace palvero::recovery_format {

std::uint64_t Checksum(const char* lengthAndPayload, std::size_t size) {
    return XXH3_64bits(lengthAndPayload, size);
}

}  // namespace palvero::recovery_format
