#include "encoding/utf8_conversion.h"

#include <optional>

#include "encoding/windows1250.h"

namespace palvero {
namespace {

// Our own decoder rather than iconv: iconv stops at the first character the
// target lacks, and each of those must become one counted '?'.
// Reads one character at `at` and moves past it; none when the bytes there
// are no valid UTF-8.
std::optional<char32_t> NextCharacter(std::string_view bytes, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (bytes.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    at += length;
    return value;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool IsUtf8BeyondAscii(std::string_view bytes) {
    bool beyondAscii = false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::optional<char32_t> c = NextCharacter(bytes, at);
        if (!c) return false;
        beyondAscii = beyondAscii || *c >= 0x80;
    }
    return beyondAscii;
}

Windows1250Conversion Utf8ToWindows1250(std::string_view utf8) {
    if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        utf8.remove_prefix(kByteOrderMark.size());
    }
    Windows1250Conversion out;
    out.bytes.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::optional<char32_t> c = NextCharacter(utf8, at);
        if (!c) {
            // Not UTF-8 after all: the rest as it is, byte for byte.
            out.bytes.append(utf8.substr(at));
            break;
        }
        const bool inPlane = *c <= 0xFFFF;
        if (inPlane && IsWindows1250(static_cast<char16_t>(*c))) {
            out.bytes.push_back(static_cast<char>(UnicodeToWindows1250(static_cast<char16_t>(*c))));
        } else {
            out.bytes.push_back('?');
            ++out.replaced;
        }
    }
    return out;
}

}  // namespace palvero
