#include "startup.h"

#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "error_display.h"
#include "file_names.h"
#include "files/resolved_path.h"
#include "main_window.h"
#include "page_document.h"

void UseKernelForLargeBlocks() {
    // Large blocks straight from the kernel and back to it when freed. glibc's
    // threshold otherwise moves up to the size of the last large block freed
    // (the file just read), and later blocks below it stay in the heap: the
    // peak of opening a long text then varied by 40 MiB from run to run.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
}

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

namespace {

std::string CurrentDirectory() {
    std::string folder(PATH_MAX, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) return FileNameBytes(QDir::currentPath());
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

QStringList Decoded(const std::vector<std::string>& arguments) {
    QStringList decoded;
    for (const std::string& argument : arguments) {
        decoded << ShownFileName(argument);
    }
    return decoded;
}

// The options the program knows, parsed without the application object:
// answering --help and --version must not need a display.
bool Parse(QCommandLineParser& parser, const QStringList& decoded) {
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(
        QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}));
    return parser.parse(decoded);
}

// Written out here: Qt's own help text needs the application object, which
// cannot be made without a display.
constexpr char kHelp[] =
    "Użycie: palvero [opcje] [plik]\n"
    "Edytor tekstów stronicowanych.\n"
    "\n"
    "Opcje:\n"
    "  -h, --help     Wypisuje tę pomoc.\n"
    "  -v, --version  Wypisuje wersję programu.\n"
    "\n"
    "Argumenty:\n"
    "  plik           Tekst do otwarcia.\n";

}  // namespace

std::optional<CommandLineAnswer> AnswerWithoutWindow(const std::vector<std::string>& arguments) {
    QCommandLineParser parser;
    if (!Parse(parser, Decoded(arguments))) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString name = unknown.isEmpty()             ? QString()
                             : unknown.first().size() == 1 ? QStringLiteral("-") + unknown.first()
                                                           : QStringLiteral("--") + unknown.first();
        return CommandLineAnswer{QStringLiteral("palvero: nieznana opcja „%1”.\n"
                                                "Opcje programu pokazuje „palvero --help”.\n")
                                     .arg(name)
                                     .toStdString(),
                                 /*isError=*/true, /*exitCode=*/1};
    }
    if (parser.isSet(QStringLiteral("help"))) return CommandLineAnswer{kHelp, false, 0};
    if (parser.isSet(QStringLiteral("version"))) {
        return CommandLineAnswer{"Palvero " PALVERO_VERSION "\n", false, 0};
    }
    return std::nullopt;
}

std::string FileFromCommandLine(const std::vector<std::string>& arguments) {
    const QStringList decoded = Decoded(arguments);
    QCommandLineParser parser;
    // What does not parse was answered before the window.
    Parse(parser, decoded);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty() || files.first().isEmpty()) return std::string();
    // The parser gives the name as text; the file is opened by the bytes it
    // was given as.
    std::string file = FileNameBytes(files.first());
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (!optionsEnded && arguments[i] == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arguments[i].starts_with('-')) continue;
        if (decoded[static_cast<qsizetype>(i)] == files.first()) {
            file = arguments[i];
            break;
        }
    }
    return palvero::KernelAbsolutePath(file, CurrentDirectory());
}

namespace {

int signalPipe[2] = {-1, -1};

void OnEndingSignal(int signal) {
    // Only what is safe in a handler: one byte into the pipe.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t wrote = ::write(signalPipe[1], &number, 1);
    errno = saved;
}

}  // namespace

void WatchEndingSignals(PageDocument& document) {
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &document);
    QObject::connect(notifier, &QSocketNotifier::activated, &document, [&document] {
        unsigned char number = 0;
        if (::read(signalPipe[0], &number, 1) != 1) return;
        document.KeepRecoveryCopy();
        // Ended by the signal itself, as whoever sent it expects to see.
        ::signal(number, SIG_DFL);
        ::raise(number);
    });
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // A signal ignored by whoever started the program (nohup) stays so.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}
