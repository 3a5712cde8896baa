#include "error_display.h"
#include "form1.h"
#include "startup.h"
#include "windows.h"

int main(int argc, char** argv) {
    Application application(argc, argv);
    ConfigureApplication();
    const QString file = FileFromCommandLine(QApplication::arguments());
    // A window that cannot be created has its error shown; the program then ends.
    if (CreateWindows()) {
        Form1->show();
        if (!file.isEmpty()) OpenFileAtStart(file);
        Application::exec();
    }
    DestroyWindows();
    return 0;
}
