#include "error_display.h"
#include "main_window.h"
#include "startup.h"

int main(int argc, char** argv) {
    Application application(argc, argv);
    ConfigureApplication();
    const QString file = FileFromCommandLine(QApplication::arguments());
    // A window that cannot be created has its error shown; the program then ends.
    if (const std::unique_ptr<MainWindow> window = CreateMainWindow()) {
        window->show();
        if (!file.isEmpty()) window->openFileAtStart(file);
        Application::exec();
    }
    return 0;
}
