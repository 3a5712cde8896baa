/*
 * Measures how far two colours stand apart in luminance and, where that is too little, shifts one
 * of them in small steps until it is enough. ReadableOn tests each candidate from Mix with
 * ContrastRatio, which compares two Luminance values; alpha plays no part in the measure.
 */
#include "readable_colour.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance of an sRGB colour (WCAG 2).
double Luminance(const QColor& colour) {
    const auto linear = [](float channel) {
        const double c = channel;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

// Blends the encoded sRGB channels, not linear light; share 0 gives `from`, 1 gives `to`, and the
// result is opaque.
QColor Mix(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](float a, float b) {
        return static_cast<float>(a + (b - a) * share);
    };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()))
        .toRgb();
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = Luminance(first);
    const double b = Luminance(second);
    // Lighter over darker, so the order of the arguments does not matter.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableOn(const QColor& background, const QColor& wanted, const QColor& towards,
                  double minimum) {
    if (ContrastRatio(wanted, background) >= minimum) return wanted;
    QColor target = towards;
    if (ContrastRatio(target, background) < minimum) {
        // One of the two always reaches at least 4.58:1.
        const QColor black(Qt::black);
        const QColor white(Qt::white);
        target =
            ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
    }
    // The least change that is enough keeps the palette's own look.
    constexpr int kSteps = 64;
    // Share 1 is left out, being `target` itself, returned below. Black wanted on black, toward
    // white at 3:1, stops at step 23.
    for (int step = 1; step < kSteps; ++step) {
        const QColor mixed = Mix(wanted, target, static_cast<double>(step) / kSteps);
        if (ContrastRatio(mixed, background) >= minimum) return mixed;
    }
    return target;
}
