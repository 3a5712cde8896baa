#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MainWindow;
class PageDocument;

// How the program takes memory for large blocks; first thing in main().
void UseKernelForLargeBlocks();

// Names the application and loads Qt's own Polish translation, so that
// standard buttons and dialogs read Polish.
void ConfigureApplication();

// Creates the main window, with its secondary windows, hidden. Returns
// nullptr when it could not be created; the error has then been shown.
std::unique_ptr<MainWindow> CreateMainWindow();

// What the command line asks for that needs no window: --help and --version
// answered on standard output, an unknown option on standard error; the
// program then ends with the exit code.
struct CommandLineAnswer {
    std::string text;
    bool isError = false;
    int exitCode = 0;
};
// Read before the application object is made, so that it works without a
// display; nothing when the window is to open.
std::optional<CommandLineAnswer> AnswerWithoutWindow(const std::vector<std::string>& arguments);

// Reads the command line, given as the bytes the program was started with,
// once AnswerWithoutWindow had nothing to say. Returns the file to open, the first one named, as an
// absolute path taken from the current directory that names the file the kernel would open ("..",
// after a linked folder leaves the link's target; other links are kept as
// named), with the bytes of its name as given, UTF-8 or not; empty when none
// is named.
std::string FileFromCommandLine(const std::vector<std::string>& arguments);

// SIGTERM, SIGHUP and SIGINT write the text's recovery copy and then end the
// program by the same signal, without the questions of leaving: the unsaved
// text waits in its copy for the next start. The handler only wakes the
// event loop; the writing is done there.
void WatchEndingSignals(PageDocument& document);
