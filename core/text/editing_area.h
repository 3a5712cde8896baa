#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/line_block.h"

namespace palvero {

// The editing area as the page logic sees it: lines of Windows-1250 bytes
// and a caret. The operations follow a Windows multi-line edit control,
// because the page layout depends on their exact caret effects:
//
// - Lines are separated by CR LF. Count() leaves out an empty last line (the
//   remainder after a final line break, or the whole of an empty text), but
//   that line still exists: the caret can stand on it, LineIndex() gives its
//   start and Insert() at its index goes in front of it.
// - Caret offsets count every line break as two characters. An offset inside
//   a CR LF belongs to the line the break ends.
//
// "All lines" below means the counted lines plus the uncounted empty one, if
// there is one: the number of line breaks plus one.
class EditingArea {
public:
    virtual ~EditingArea() = default;

    // Lines.Count
    virtual int Count() const = 0;
    // Lines.Strings[i], without its line break; 0 <= i < AllLinesCount().
    // The view lasts until the next edit.
    virtual std::string_view Strings(int i) const = 0;
    // Lines.Insert: for 0 <= i <= Count(). When line i exists (the uncounted
    // empty last line included) s and a line break go in at its start;
    // otherwise a line break and s are appended behind the last line. The
    // caret ends behind the inserted characters.
    virtual void Insert(int i, const std::string& s) = 0;
    // Lines.Delete: removes line i and the line break that ends it. Without a
    // following line break only its characters go and the break in front of
    // it stays. The caret ends where the removed characters were.
    virtual void Delete(int i) = 0;
    // Lines.Clear: removes the whole text; the caret goes to 0.
    virtual void Clear() = 0;

    // SelStart: the caret, the lower end of any selection.
    virtual int SelStart() const = 0;
    // SelLength := 0, then SelStart := offset (clamped to the text; an offset
    // inside a CR LF goes to the end of its line).
    virtual void SetSelStart(int offset) = 0;

    // EM_LINEFROMCHAR: the line that holds the offset.
    virtual int LineFromChar(int offset) const = 0;
    // EM_LINEINDEX: the offset of the first character of a line, the uncounted
    // empty last line included; -1 past it.
    virtual int LineIndex(int line) const = 0;

    // The number of line breaks plus one.
    virtual int AllLinesCount() const = 0;
    // Replaces all lines [first, first + count) by `lines` in one edit, which is
    // what keeps whole-text passes linear. The caller gives a valid result
    // (at least one line overall). The caret ends at the start of line `first`.
    virtual void ReplaceLines(int first, int count, LineBlock lines) = 0;
    // Replaces the whole text; `lines` are all lines, an empty list meaning an
    // empty text. The caret goes to 0.
    virtual void SetAllLines(LineBlock lines) = 0;

    // A note kept for the layout pass: lines [0, CheckedPrefix()) were found
    // to need nothing and no edit has touched them since, because every edit
    // lowers the note to the first line it changes. The pass reads on from
    // there, so a key at the end of a long text costs no scan of all the text
    // in front of it. An area that keeps no note says 0.
    virtual int CheckedPrefix() const { return 0; }
    virtual void SetCheckedPrefix(int lines) { static_cast<void>(lines); }
    // A note kept for the repair, lowered by every edit in the same way: lines
    // [0, RepairedPrefix()) are whole pages that a repair gives back as they
    // are, so a repair (run on every new page) starts there. An area that
    // keeps no note says 0.
    virtual int RepairedPrefix() const { return 0; }
    virtual void SetRepairedPrefix(int lines) { static_cast<void>(lines); }

    // Lines.Add: the same as Insert(Count(), s).
    void Add(const std::string& s) { Insert(Count(), s); }
};

}  // namespace palvero
