#pragma once

class QAbstractScrollArea;
class QMimeData;
class QString;
class TForm1;

// A local file dropped anywhere on the main window, the editing area
// included, opens as "Otwórz" would; anything else dropped on the editing
// area is left to it, which inserts text as a paste does.
void AcceptFileDrops(TForm1* window, QAbstractScrollArea* editingArea);

// The first local file among the dropped data; empty when there is none.
QString FirstDroppedFile(const QMimeData* data);
