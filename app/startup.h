#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class MainWindow;

// Names the application and loads Qt's own Polish translation, so that
// standard buttons and dialogs read Polish.
void ConfigureApplication();

// Creates the main window, with its secondary windows, hidden. Returns
// nullptr when it could not be created; the error has then been shown.
std::unique_ptr<MainWindow> CreateMainWindow();

// Reads the command line: --help and --version are answered on standard
// output and end the program. Returns the file to open, the first one named,
// as an absolute path taken from the current directory (symbolic links are
// kept as named); empty when none is named.
QString FileFromCommandLine(const QStringList& arguments);
