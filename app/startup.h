#pragma once

#include <QString>
#include <QStringList>

// Names the application and loads Qt's own Polish translation, so that
// standard buttons and dialogs read Polish.
void ConfigureApplication();

// Creates the four windows in start-up order, hidden. Returns false when a
// window could not be created; the error has then been shown.
bool CreateWindows();

// Destroys the windows again.
void DestroyWindows();

// Reads the command line: --help and --version are answered on standard
// output and end the program. Returns the file to open, the first one named,
// as an absolute path taken from the current directory (symbolic links are
// kept as named); empty when none is named.
QString FileFromCommandLine(const QStringList& arguments);

// Opens the file as "Otwórz" would, once the main window is shown: its
// errors reach the error display and the program goes on.
void OpenFileAtStart(const QString& path);
