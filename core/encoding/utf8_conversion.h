#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace palvero {

// Files written on a desktop of today are often UTF-8, which the editing
// area, holding Windows-1250 bytes, would show garbled.

// Whether `bytes` are valid UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF) holding at least one character beyond ASCII. Plain ASCII
// reads the same in both encodings, so there is nothing to ask about.
bool IsUtf8BeyondAscii(std::string_view bytes);

struct Windows1250Conversion {
    std::string bytes;
    // Characters the code page lacks, each now a '?'.
    std::size_t replaced = 0;
};

// Converts valid UTF-8 (as IsUtf8BeyondAscii accepts) to Windows-1250. A
// byte-order mark at the start is dropped: it is no character of the text.
Windows1250Conversion Utf8ToWindows1250(std::string_view utf8);

}  // namespace palvero
