#pragma once

namespace palvero {

class EditingArea;

// One pass over all counted lines that closes every page with a separator
// line and wraps every text line longer than 21 characters at the last space
// among its first 21 (the space is dropped). A line with no such space is
// broken after its 20th character. The pass never starts over: a moved-down
// line or a tail is examined at the next index. When anything changes, the
// caret ends behind the line that follows the last change; otherwise neither
// the text nor the caret is touched. The result is that of inserting and
// deleting line by line, but reached in one edit of the area, so a pass
// costs time linear in the text.
void LayoutPages(EditingArea& area);

// Notes how far from its start a text just put into the area is as the
// layout pass and the repair leave it, so that the first key or repair
// after opening a long text does not read it all again.
void NoteLaidOutLines(EditingArea& area);

// Removes every line that begins with "---" (separators, also those earlier
// wraps pushed off their positions), lays the text out again and puts the
// caret behind the last counted line. Does nothing while `repairInProgress`
// is set; sets it while running and clears it however the repair ends.
void RepairFormatting(EditingArea& area, bool& repairInProgress);

// Deletes every line but the first; the caret ends at the start of the line
// below it. Nothing happens to a text of one line or none.
void ClearText(EditingArea& area);

}  // namespace palvero
