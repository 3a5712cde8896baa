#include "encoding/windows1250_case.h"

namespace palvero {
namespace {

constexpr std::array<unsigned char, 256> MakeFolding() {
    std::array<unsigned char, 256> fold{};
    for (int b = 0; b < 256; ++b) fold[b] = static_cast<unsigned char>(b);
    // ASCII, and the Latin-1 block of the code page, where every upper-case
    // letter lies 0x20 below its lower-case one (× at 0xD7 is no letter).
    for (int b = 'A'; b <= 'Z'; ++b) fold[b] = static_cast<unsigned char>(b + 0x20);
    for (int b = 0xC0; b <= 0xDE; ++b) {
        if (b != 0xD7) fold[b] = static_cast<unsigned char>(b + 0x20);
    }
    // The letters the code page scatters over 0x8A..0xBC.
    constexpr unsigned char kPairs[][2] = {
        {0x8A, 0x9A},  // Š š
        {0x8C, 0x9C},  // Ś ś
        {0x8D, 0x9D},  // Ť ť
        {0x8E, 0x9E},  // Ž ž
        {0x8F, 0x9F},  // Ź ź
        {0xA3, 0xB3},  // Ł ł
        {0xA5, 0xB9},  // Ą ą
        {0xAA, 0xBA},  // Ş ş
        {0xAF, 0xBF},  // Ż ż
        {0xBC, 0xBE},  // Ľ ľ
    };
    for (const auto& pair : kPairs) fold[pair[0]] = pair[1];
    return fold;
}

constexpr std::array<unsigned char, 256> kFolding = MakeFolding();

}  // namespace

const std::array<unsigned char, 256>& Windows1250CaseFolding() {
    return kFolding;
}

}  // namespace palvero
