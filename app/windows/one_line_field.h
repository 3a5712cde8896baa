#pragma once

class QLineEdit;

// Makes a one-line field hold one line: text pasted, dropped or set with a
// line break in it keeps only what stands before its first break, as the
// field shows it. Typing is untouched. A line break must never reach a file
// these fields write, where it would start a line of its own.
void KeepOneLine(QLineEdit* field);
