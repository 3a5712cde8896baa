#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// Names the application and loads Qt's own Polish translation, so that
// standard buttons and dialogs read Polish.
void ConfigureApplication();

// Creates the four windows in start-up order, hidden. Returns false when a
// window could not be created; the error has then been shown.
bool CreateWindows();

// Destroys the windows again.
void DestroyWindows();

// Reads the command line, given as the bytes the program was started with:
// --help and --version are answered on standard output and end the program.
// Returns the file to open, the first one named, as an absolute path taken
// from the current directory (symbolic links are kept as named), with the
// bytes of its name as given, UTF-8 or not; empty when none is named.
std::string FileFromCommandLine(const std::vector<std::string>& arguments);

// Opens the file as "Otwórz" would, once the main window is shown: its
// errors reach the error display and the program goes on.
void OpenFileAtStart(const std::string& path);
