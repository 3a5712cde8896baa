#include "startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "about_box.h"
#include "error_display.h"
#include "form1.h"
#include "form4.h"
#include "new_document_form.h"
#include "windows.h"

void ConfigureApplication() {
    // The pictures live in the windows' static library.
    Q_INIT_RESOURCE(resources);
    // The title names the program and captions every message box.
    QApplication::setApplicationName(QStringLiteral("Palvero"));
    QApplication::setDesktopFileName(QStringLiteral("palvero"));
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    static QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qt"),
                           QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslation);
    }
}

bool CreateWindows() {
    bool created = false;
    RunHandler([&] {
        Form1 = new TForm1;
        NewDocumentForm = new TNewDocumentForm(Form1);
        AboutBox = new TAboutBox(Form1);
        Form4 = new TForm4(Form1);
        created = true;
    });
    return created;
}

void DestroyWindows() {
    delete Form1;  // owns the secondary windows
    Form1 = nullptr;
    NewDocumentForm = nullptr;
    AboutBox = nullptr;
    Form4 = nullptr;
}
