#include "error_display.h"
#include "main_window.h"
#include "startup.h"

int main(int argc, char** argv) {
    UseKernelForLargeBlocks();
    Application application(argc, argv);
    ConfigureApplication();
    // The arguments as given: Qt's own copy holds them decoded as text, which
    // loses the bytes of a file name that is not valid UTF-8.
    const std::string file = FileFromCommandLine(std::vector<std::string>(argv, argv + argc));
    // A window that cannot be created has its error shown; the program then ends.
    if (const std::unique_ptr<MainWindow> window = CreateMainWindow()) {
        window->show();
        WatchEndingSignals(window->document());
        window->openFileAtStart(file);
        Application::exec();
    }
    return 0;
}
