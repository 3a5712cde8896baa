#include <cstdio>

#include "error_display.h"
#include "main_window.h"
#include "startup.h"

int main(int argc, char** argv) {
    UseKernelForLargeBlocks();
    // The arguments as given: Qt's own copy holds them decoded as text, which
    // loses the bytes of a file name that is not valid UTF-8.
    const std::vector<std::string> arguments(argv, argv + argc);
    if (const std::optional<CommandLineAnswer> answer = AnswerWithoutWindow(arguments)) {
        std::fputs(answer->text.c_str(), answer->isError ? stderr : stdout);
        return answer->exitCode;
    }
    Application application(argc, argv);
    ConfigureApplication();
    const std::string file = FileFromCommandLine(arguments);
    // A window that cannot be created has its error shown; the program then ends.
    if (const std::unique_ptr<MainWindow> window = CreateMainWindow()) {
        window->show();
        WatchEndingSignals(window->document());
        window->openFileAtStart(file);
        Application::exec();
    }
    return 0;
}
