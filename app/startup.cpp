#include "startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "error_display.h"
#include "main_window.h"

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

std::unique_ptr<MainWindow> CreateMainWindow() {
    std::unique_ptr<MainWindow> window;
    RunHandler([&] { window = std::make_unique<MainWindow>(); });
    return window;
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
