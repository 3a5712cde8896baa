#include "spoken_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>

SpokenNotice::SpokenNotice(QWidget* parent) : QWidget(parent) {
    // Nothing to see: the message is painted where it belongs.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
    hide();
}

void SpokenNotice::say(const QString& text) {
    // Shown anew, so that a message said twice is heard twice.
    hide();
    setAccessibleName(text);
    show();
}

void SpokenNotice::clear() {
    // The name stays: a screen reader that reads the event late still
    // learns what was said.
    hide();
}

namespace {

QAccessibleInterface* RoleFor(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (className == QLatin1String("SpokenNotice")) {
        return new QAccessibleWidget(widget, QAccessible::Notification);
    }
    if (className == QLatin1String("FindBar")) {
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(RoleFor);
        return true;
    }();
    (void)installed;
}
