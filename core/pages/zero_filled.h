#pragma once

#include <cstddef>
#include <string>

namespace palvero {

// A number as the operator typed it, with "0" put in front until it is at
// least `width` characters long. It is never checked or cut.
inline std::string ZeroFilled(const std::string& typed, std::size_t width) {
    if (typed.size() >= width) return typed;
    return std::string(width - typed.size(), '0') + typed;
}

}  // namespace palvero
