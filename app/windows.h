#pragma once

#include <QFont>

class QWidget;
class TForm1;
class TNewDocumentForm;
class TAboutBox;
class TForm4;

// The four windows, created once at start-up and kept until the program ends.
extern TForm1* Form1;
extern TNewDocumentForm* NewDocumentForm;
extern TAboutBox* AboutBox;
extern TForm4* Form4;

// Shows a secondary window modeless and brings it to the front; the first
// showing centres it on the main window, later ones leave it where it was.
// Shown from hidden, its first enabled field takes the focus with its entry
// selected.
void ShowSecondaryWindow(QWidget* window);

// The main window's fonts: the editing area's is a monospace face metrically
// equal to Courier New.
QFont EditingAreaFont();
QFont WindowFont();
