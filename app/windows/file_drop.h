#pragma once

#include <QObject>

class QAbstractScrollArea;
class QMimeData;
class QString;
class QWidget;

// Watches a window, its editing area included, for dropped local files. A
// dropped file is taken (the operator sees the drop accepted) and given on
// through fileDropped once the drop has returned; anything else dropped on
// the editing area is left to it, which inserts text as a paste does.
class FileDropFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void fileDropped(const QString& path);
};

// Installs the filter on `window` and `editingArea`; the window owns it.
FileDropFilter* AcceptFileDrops(QWidget* window, QAbstractScrollArea* editingArea);

// The first local file among the dropped data; empty when there is none.
QString FirstDroppedFile(const QMimeData* data);
