/*
 * Turns an exception that leaves an event handler into an error box, so the event loop goes on
 * with the next event.
 */
#include "error_display.h"

#include <exception>

#include "dialogs.h"

void ShowException(const QString& text) {
    Dialogs().ShowError(QApplication::activeWindow(), text);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QString());
    }
    // Counts the event as handled, though its handler was cut short.
    return true;
}
