#pragma once

#include <string>

namespace palvero {

// The number of a new text: the entry exactly as typed (letters, spaces and
// all), with "0" put in front until it is five characters long.
std::string TextNumber(const std::string& entry);
// The text's file name: its number and ".txt", with no folder.
std::string TextFileName(const std::string& number);
// The line that opens a new text and names it.
std::string TextFirstLine(const std::string& number);

}  // namespace palvero
