#pragma once

#include <QApplication>
#include <exception>

// Shows an error that ended an operation: a box titled "Palvero" with the
// error's text and an error icon. The program goes on afterwards.
void ShowException(const QString& text);

// The application object: every exception a handler raises ends that handler
// and reaches the error display here, never Qt's event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs a handler and shows whatever it throws: one place for the catch, so
// that no exception crosses Qt's own frames.
template <typename Handler>
void RunHandler(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QString());
    }
}
