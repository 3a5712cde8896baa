#include "startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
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
    QApplication::setApplicationVersion(QStringLiteral(PALVERO_VERSION));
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

QString FileFromCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Edytor tekstów stronicowanych"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("plik"), QStringLiteral("Tekst do otwarcia."),
                                 QStringLiteral("[plik]"));
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty() || files.first().isEmpty()) return QString();
    return QFileInfo(files.first()).absoluteFilePath();
}

void OpenFileAtStart(const QString& path) {
    // Queued behind the showing of the window, so that an error box has the
    // window behind it and the program goes on with it afterwards.
    QTimer::singleShot(0, Form1, [path] { RunHandler([&] { Form1->OpenTextFile(path); }); });
}
