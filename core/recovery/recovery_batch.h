#pragma once

#include <string>
#include <vector>

namespace palvero {

// Records of a recovery journal on their way to its file. A batch that
// starts afresh holds a whole journal from its first byte and replaces the
// file; any other is appended to it.
struct RecoveryBatch {
    bool fresh = false;
    std::vector<std::string> chunks;

    bool empty() const { return !fresh && chunks.empty(); }
};

}  // namespace palvero
