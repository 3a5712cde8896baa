/*
 * Pads the typed entry to a five-character number, which the file name and first line then carry:
 * "7" gives "00007.txt".
 */
#include "pages/new_text.h"

#include "pages/zero_filled.h"

namespace palvero {

std::string TextNumber(const std::string& entry) {
    return ZeroFilled(entry, 5);
}

std::string TextFileName(const std::string& number) {
    return number + ".txt";
}

std::string TextFirstLine(const std::string& number) {
    return "   Tekst nr " + number;
}

}  // namespace palvero
