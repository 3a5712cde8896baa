// Renders an SVG picture to square PNG files, one per size, for the icon
// theme: render_icon <picture.svg> <output folder> <size>...
// writes <output folder>/<size>x<size>/<picture>.png.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

// Parses the picture once, then redraws it from the vector data for each size, so no icon is
// scaled from another. Sizes are checked and written one at a time: a bad third size stops the run
// with the first two files already on disk. Exit code 2 means a bad argument, 1 a file or folder
// that failed.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <picture.svg> <output folder> <size>...\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: not a readable SVG picture\n", argv[1]);
        return 1;
    }
    // Strips only the last suffix: "edit.copy.svg" gives "edit.copy".
    const QString name = QFileInfo(source).completeBaseName();
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        // "48px" leaves end at the 'p'; an empty argument parses as 0 and an overflowing one as
        // LONG_MAX or LONG_MIN, so the range check catches those.
        if (*end != '\0' || size < 1 || size > 4096) {
            std::fprintf(stderr, "%s: not a size in pixels\n", argv[i]);
            return 2;
        }
        const QString sizeName = QStringLiteral("%1x%1").arg(size);
        // An existing folder counts as success, so repeated runs work.
        if (!folder.mkpath(sizeName)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.filePath(sizeName)));
            return 1;
        }
        const int pixels = static_cast<int>(size);
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the picture draws
        // nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter);
        // Painting must be finished before the image is saved.
        painter.end();
        const QString target = folder.filePath(sizeName + u'/' + name + QStringLiteral(".png"));
        if (!image.save(target, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
