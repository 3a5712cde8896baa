#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace palvero {

class EditingArea;
class MemoryEditingArea;
struct TextFingerprint;

// The three characters of a page header that carry the page number: the
// number zero-filled to three digits, cut to its first three, so that the
// header line keeps its 20 characters (page 1234 reads "123").
std::string PageNumberField(int page);

// The page text file for the editing area's counted lines, handed to `put` a
// piece at a time: the header block of page 0, then each line with CR LF,
// except that every separator position is written as the header block of the
// page it opens and its own text is dropped. Nothing follows the last line.
// Stops and
// gives false as soon as `put` does. With `fingerprint`, the fingerprint of
// the area's whole text (all lines) is worked out in the same pass, so that
// saving reads the text once; it is set only when every piece was taken.
bool WritePageTextFile(const MemoryEditingArea& area,
                       const std::function<bool(std::string_view)>& put,
                       TextFingerprint* fingerprint = nullptr);

// Whether saving would drop text: a separator position holding a character
// other than a hyphen. Separators, empty lines and hyphen-only lines there
// lose nothing worth asking about.
bool SeparatorPositionsHoldText(const EditingArea& area);

}  // namespace palvero
