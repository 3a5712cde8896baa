#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace palvero {

// Converts text between two encodings through the C library's iconv, the one
// path every spelling conversion takes (the editing area's Windows-1250, the
// dictionary's own encoding, the UTF-8 of the user's word list). Encoding
// names are iconv's, plus the "microsoft-cp1250" style that dictionaries use.
class TextRecoder {
public:
    TextRecoder(const std::string& from, const std::string& to);
    ~TextRecoder();
    TextRecoder(const TextRecoder&) = delete;
    TextRecoder& operator=(const TextRecoder&) = delete;

    // False when either encoding is unknown.
    bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // The text in the target encoding; none when a character has no place
    // there or the bytes are not valid in the source encoding.
    std::optional<std::string> Convert(std::string_view text);

private:
    iconv_t handle_;
};

}  // namespace palvero
