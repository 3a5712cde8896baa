#pragma once

#include <cstddef>
#include <string>

namespace palvero {

// The text of the program is Windows-1250 bytes; the windows show Unicode.
// Every byte maps to one UTF-16 unit and back, the five bytes the code page
// leaves undefined included (they map to the C1 control of the same value),
// so a file's bytes survive a trip through the window unchanged.
char16_t Windows1250ToUnicode(unsigned char byte);

// A character the code page cannot hold becomes '?', as a single-byte
// edit control makes it.
unsigned char UnicodeToWindows1250(char16_t unit);

// Whether a UTF-16 unit has a Windows-1250 byte of its own.
bool IsWindows1250(char16_t unit);

// Converts UTF-16 to Windows-1250; a surrogate pair (one character outside
// the BMP) becomes a single '?'.
std::string EncodeWindows1250(const char16_t* units, std::size_t count);

// Converts Windows-1250 to UTF-16, one unit per byte.
std::u16string DecodeWindows1250(const std::string& bytes);

}  // namespace palvero
