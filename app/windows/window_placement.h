#pragma once

class QWidget;

// Shows a window of the program and brings it to the front. The first
// time it is shown it is centred on the window that owns it; after that
// it stays where the operator left it. `shownBefore` is the window's own
// record of that first time.
void ShowAndRaiseCentredOnce(QWidget& window, bool& shownBefore);
