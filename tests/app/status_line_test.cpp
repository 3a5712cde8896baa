#include "status_line.h"

#include <QAccessible>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

#include "app_fixture.h"
#include "file_bytes.h"
#include "file_drop.h"

namespace {

class StatusLineTest : public AppFixture {
protected:
    StatusLine* Status() const { return Part<StatusLine>("statusText"); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// However the text came, the status line names it at once, with no key or
// click in the editing area first.
TEST_F(StatusLineTest, NamesTheOpenTextAtOnce) {
    WriteBytes(Path("a.txt"), "Ala\r\n");
    WriteBytes(Path("b.txt"), "Bolek\r\n");
    WriteBytes(Path("c.txt"), "Cela\r\n");
    const struct {
        const char* how;
        std::function<void()> act;
        QString name;
    } rows[] = {
        {"a new text",
         [] {
             NewTextNumber()->setText(QStringLiteral("7"));
             NewTextWindow()->showAndRaise();
             QTest::mouseClick(NewTextOk(), Qt::LeftButton);
         },
         QStringLiteral("00007.txt")},
        {"the same number again",
         [] {
             NewTextWindow()->showAndRaise();
             QTest::mouseClick(NewTextOk(), Qt::LeftButton);
         },
         QStringLiteral("00007.txt")},
        {"the open dialog",
         [this] {
             dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
             dialogs.fileNames.push_back(Path("a.txt"));
             MenuAction("openTextAction")->trigger();
         },
         Path("a.txt")},
        {"a drop",
         [this] {
             auto* drops = Window()->findChild<FileDropFilter*>();
             emit drops->fileDropped(Path("b.txt"));
         },
         Path("b.txt")},
        {"a name given at start",
         [this] {
             Window()->openFileAtStart(QFile::encodeName(Path("c.txt")).toStdString());
             QApplication::processEvents();
         },
         Path("c.txt")},
    };
    for (const auto& row : rows) {
        Status()->clear();
        row.act();
        EXPECT_EQ(Status()->text(), Document().StatusLine()) << row.how;
        EXPECT_TRUE(Status()->text().endsWith(QLatin1Char('(') + row.name + QLatin1Char(')')))
            << row.how << ": " << Status()->text().toStdString();
    }

    // A save says so too; the text keeps its name.
    Status()->clear();
    dialogs.fileNames.push_back(Path("d.txt"));
    MenuAction("saveTextAction")->trigger();
    EXPECT_EQ(Status()->text(), Document().StatusLine());
}

// A long path is shortened in its middle to the room the window gives; the
// page and column stay whole, and the whole name is still there to read.
TEST_F(StatusLineTest, LongNameShortenedInItsMiddle) {
    const QString folder = QStringLiteral("/srv/teksty/") + QString(60, u'k') +
                           QStringLiteral("/archiwum/") + QString(60, u'a');
    const QString name = folder + QStringLiteral("/00012.txt");
    Document().SetCurrentFileName(name);
    const QString full = Document().StatusLine();
    ASSERT_TRUE(Status()->width() < Status()->fontMetrics().horizontalAdvance(full));
    const QString shown = Status()->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Strona 0/1, kolumna: 0 (/srv/")))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/00012.txt)"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(Status()->fontMetrics().horizontalAdvance(shown), Status()->contentsRect().width());
    EXPECT_EQ(Status()->toolTip(), name);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Status())->text(QAccessible::Description),
              name);

    // The label takes the window's width: wider, the whole line fits.
    Window()->resize(Status()->fontMetrics().horizontalAdvance(full) + 100, Window()->height());
    QApplication::processEvents();
    EXPECT_EQ(Status()->text(), full);
}

}  // namespace
