/*
 * Builds fonts sized in pixels, independent of screen DPI, with a style hint guiding substitution
 * for a missing family.
 */
#include "window_fonts.h"

QFont EditingAreaFont() {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(19);
    return font;
}

QFont WindowFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}
