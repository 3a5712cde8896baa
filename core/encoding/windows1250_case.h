#pragma once

#include <array>

namespace palvero {

// Letter case in Windows-1250: each byte mapped to the lower-case letter of
// the code page, or to itself when it is no upper-case letter that has one
// there ("Ł" to "ł", "A" to "a", "ß", "×" and digits unchanged). Comparing
// folded bytes ignores case for ASCII, Polish and every other letter of the
// code page.
const std::array<unsigned char, 256>& Windows1250CaseFolding();

inline unsigned char FoldWindows1250Case(unsigned char byte) {
    return Windows1250CaseFolding()[byte];
}

}  // namespace palvero
