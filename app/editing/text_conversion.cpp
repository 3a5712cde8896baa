/*
 * Converts between Windows-1250 bytes and UTF-16, one character per byte on reading, and restricts
 * text by sending it through both conversions once its line breaks are single line feeds.
 */
#include "text_conversion.h"

#include "encoding/windows1250.h"

QString FromWindows1250(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, byte 0xE1 would reach the lookup as -31 without the cast.
        out[i] = QChar(palvero::Windows1250ToUnicode(static_cast<unsigned char>(bytes[i])));
    }
    return text;
}

std::string ToWindows1250(const QString& text) {
    return palvero::EncodeWindows1250(reinterpret_cast<const char16_t*>(text.utf16()),
                                      static_cast<std::size_t>(text.size()));
}

QString RestrictToWindows1250(const QString& text) {
    QString lines = text;
    // The pair goes first; otherwise its two halves would become two line breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QChar(u'\r'), QChar(u'\n'));
    lines.replace(QChar::LineSeparator, QChar(u'\n'));
    lines.replace(QChar::ParagraphSeparator, QChar(u'\n'));
    // The line feed is a byte of the code page and survives the round trip.
    return FromWindows1250(ToWindows1250(lines));
}
