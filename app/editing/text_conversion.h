#pragma once

#include <QString>
#include <string>
#include <string_view>

// Windows-1250 bytes of the editing area to and from the Unicode the widgets show.
QString FromWindows1250(std::string_view bytes);
std::string ToWindows1250(const QString& text);

// What a single-byte edit control would keep of typed or pasted text: each
// character the code page lacks becomes '?', and CR LF, CR, LF and Unicode
// line and paragraph separators become one line break.
QString RestrictToWindows1250(const QString& text);
