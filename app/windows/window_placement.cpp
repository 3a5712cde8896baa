/*
 * Centres a window over its owner once, then shows, raises and activates it.
 */
#include "window_placement.h"

#include <QRect>
#include <QWidget>

void ShowAndRaiseCentredOnce(QWidget& window, bool& shownBefore) {
    if (!shownBefore) {
        // Recorded even without an owner, so such a window is not centred later either.
        shownBefore = true;
        if (const QWidget* owner = window.parentWidget()) {
            QRect frame = window.frameGeometry();
            frame.moveCenter(owner->frameGeometry().center());
            window.move(frame.topLeft());
        }
    }
    window.show();
    window.raise();
    window.activateWindow();
}
