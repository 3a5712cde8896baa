// The bare window the typing benchmark compares the main window with: a
// QPlainTextEdit with the editing area's font, size and wrapping holding the
// same lines, and nothing else. It also writes the benchmark's texts, so
// that both windows open exactly the lines the other benchmarks use.
//
//     palvero_bare_window --write-texts LINES FOLDER
//         writes FOLDER/page-LINES.txt (the page text file the main window
//         opens) and FOLDER/plain-LINES.txt (the same lines, line feeds)
//     palvero_bare_window FILE
//         shows the lines of FILE (Windows-1250, line feeds)
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_texts.h"
#include "formats/page_text_file.h"
#include "page_file_bytes.h"
#include "text_conversion.h"
#include "window_fonts.h"

namespace {

bool WriteBytes(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-texts") == 0) {
        const int lines = std::stoi(argv[2]);
        const std::string folder = argv[3];
        const std::vector<std::string>& text = CachedLaidOut(lines);
        const std::string suffix = std::to_string(lines) + ".txt";
        const bool written = WriteBytes(folder + "/page-" + suffix, PageTextFileBytes(text)) &&
                             WriteBytes(folder + "/plain-" + suffix, JoinWithLineFeeds(text));
        return written ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE | --write-texts LINES FOLDER\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    QByteArray bytes = file.readAll();
    if (bytes.endsWith('\n')) bytes.chop(1);
    QPlainTextEdit edit;
    edit.setWindowTitle(QStringLiteral("bare QPlainTextEdit"));
    edit.setFont(EditingAreaFont());
    edit.resize(561, 409);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit.setPlainText(FromWindows1250(bytes.toStdString()));
    edit.moveCursor(QTextCursor::End);
    edit.show();
    return QApplication::exec();
}
