#include "file_drop.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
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
            this, [this, path] { emit fileDropped(path); }, Qt::QueuedConnection);
    }
    return true;
}

QString FirstDroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return QString();
}

FileDropFilter* AcceptFileDrops(QWidget* window, QAbstractScrollArea* editingArea) {
    // Widgets that take no drops themselves pass them on to the window.
    window->setAcceptDrops(true);
    auto* filter = new FileDropFilter(window);
    window->installEventFilter(filter);
    // The editing area takes drops on its viewport or on itself.
    editingArea->installEventFilter(filter);
    editingArea->viewport()->installEventFilter(filter);
    return filter;
}
