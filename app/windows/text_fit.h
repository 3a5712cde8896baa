#pragma once

#include <initializer_list>

class QWidget;

// The windows are placed by hand at designed pixel positions, made for
// another font. This grows every label and button whose text does not fit
// in the window's fonts to the size its text needs, moves what lies to its
// right on the same row along by as much, keeps controls that lined up on
// the right lined up, and grows frames and the window to hold them.
// A right-aligned label first grows to the left, into free room. `fixed`
// keep their designed size on purpose.
void FitTexts(QWidget* window, std::initializer_list<const QWidget*> fixed = {});
