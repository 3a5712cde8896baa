#pragma once

#include <QColor>

// Colours that stay visible whatever colour scheme the desktop uses.
// Qt measures no contrast; WCAG 2's formula is a few lines of our own.

// The contrast ratio of two colours by WCAG 2: 1 for the same luminance,
// 21 for black on white.
double ContrastRatio(const QColor& first, const QColor& second);

// The lowest contrast a line or ruler mark needs against what lies behind
// it to be seen (WCAG 2's non-text contrast).
inline constexpr double kMarkContrast = 3.0;

// `wanted` where it stands out from `background` by at least `minimum`;
// otherwise `wanted` mixed toward `towards` (a colour of the same palette)
// only as far as it takes, or, where even `towards` falls short, toward
// black or white, whichever stands out more.
QColor ReadableOn(const QColor& background, const QColor& wanted, const QColor& towards,
                  double minimum = kMarkContrast);
