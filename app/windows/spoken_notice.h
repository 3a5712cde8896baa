#pragma once

#include <QWidget>

// Tells a screen reader a short message that the window paints elsewhere
// (the status line, the find bar's outcome). A label whose text changes
// away from the focus is not spoken, and Qt 6.4 has no announcement event
// on Linux; a notification that appears is spoken. So this is an empty
// notification that appears with each message and goes when it is over.
class SpokenNotice : public QWidget {
    Q_OBJECT
public:
    explicit SpokenNotice(QWidget* parent);

    // Appears with `text`, again even when it is the text said last.
    void say(const QString& text);
    // The message is over.
    void clear();
};

// Gives the program's own widgets the roles a screen reader knows them by:
// the notice a notification, the find bar a named group. Once per program.
void InstallAccessibleRoles();
