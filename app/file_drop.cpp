#include "file_drop.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "error_display.h"
#include "form1.h"

namespace {

class FileDropFilter : public QObject {
public:
    FileDropFilter(TForm1* window, QObject* parent) : QObject(parent), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                break;
            default:
                return QObject::eventFilter(watched, event);
        }
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = FirstDroppedFile(drop->mimeData());
        if (path.isEmpty()) return false;
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            // Queued: the file manager waits until the drop returns, and the
            // question may keep the operator a while.
            QMetaObject::invokeMethod(
                window_,
                [window = window_, path] { RunHandler([&] { window->OpenDroppedFile(path); }); },
                Qt::QueuedConnection);
        }
        return true;
    }

private:
    TForm1* window_;
};

}  // namespace

QString FirstDroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return QString();
}

void AcceptFileDrops(TForm1* window, QAbstractScrollArea* editingArea) {
    // Widgets that take no drops themselves pass them on to the window.
    window->setAcceptDrops(true);
    auto* filter = new FileDropFilter(window, window);
    window->installEventFilter(filter);
    // The editing area takes drops on its viewport or on itself.
    editingArea->installEventFilter(filter);
    editingArea->viewport()->installEventFilter(filter);
}
