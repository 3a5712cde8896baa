#pragma once

#include <ostream>

#include "view/text_rows.h"

namespace palvero {

// A place as GoogleTest shows it in a failure: (line, column).
inline void PrintTo(const TextPlace& place, std::ostream* out) {
    *out << "(" << place.line << ", " << place.column << ")";
}

}  // namespace palvero
