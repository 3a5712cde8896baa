#pragma once

#include <string>
#include <vector>

namespace palvero {

class EditingArea;

// Turns the page header blocks of an opened page text file back into
// separator lines. A header line is any line of 3 or more characters that
// begins with "<-": it is deleted, and when its third character is a space
// and it does not stand at line 0 a separator takes its place. Only the lines
// counted at the start are examined.
//
// The result, lines and caret, is that of deleting and inserting line by line
// in the editing area (each deletion leaves the caret where the line stood,
// each insertion at the start of the line after it), but it is computed in
// one pass and applied as one edit, so that a long file opens in linear time.
void ImportPageHeaders(EditingArea& area);

// An opened page text file becomes the text: the header import, then an
// empty first line that it leaves is deleted, once (a second empty line that
// moves up stays).
void ImportOpenedPageText(EditingArea& area);

}  // namespace palvero
