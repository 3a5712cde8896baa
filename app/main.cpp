#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "about_box.h"
#include "error_display.h"
#include "form1.h"
#include "form4.h"
#include "new_document_form.h"
#include "windows.h"

int main(int argc, char** argv) {
    Application application(argc, argv);
    // The title names the program and captions every message box.
    Application::setApplicationName(QStringLiteral("Palvero"));
    Application::setApplicationDisplayName(QString());
    Application::setDesktopFileName(QStringLiteral("palvero"));

    // Standard buttons and dialogs in Polish.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(QLocale::Polish), QStringLiteral("qt"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        Application::installTranslator(&qtTranslation);
    }

    bool started = false;
    RunHandler([&] {
        Form1 = new TForm1;
        NewDocumentForm = new TNewDocumentForm(Form1);
        AboutBox = new TAboutBox(Form1);
        Form4 = new TForm4(Form1);
        Form1->show();
        started = true;
    });
    if (started) Application::exec();
    delete Form1;
    return 0;
}
