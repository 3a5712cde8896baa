#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "file_bytes.h"

namespace {

using Lines = std::vector<std::string>;

class FileDrop : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        WriteBytes(dir.filePath(QStringLiteral("a.txt")), "Ala\r\n");
        WriteBytes(dir.filePath(QStringLiteral("b.txt")), "Bolek\r\n");
    }
    QUrl File(const char* name) const {
        return QUrl::fromLocalFile(dir.filePath(QString::fromLatin1(name)));
    }

    // Drags the data onto the widget and drops it, as the window system
    // delivers a drop; true when the drop was taken.
    static bool Drop(QWidget* target, QMimeData* data) {
        const QPointF at(20, 20);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    QTemporaryDir dir;
};

// Dropped on the editing area or on the window around it, the first local
// file opens, and the question comes only once the drop has returned.
TEST_F(FileDrop, FirstLocalFileOpensAfterTheQuestion) {
    const struct {
        const char* name;
        QWidget* target;
        QList<QUrl> urls;
        Lines opened;
    } rows[] = {
        {"on the editing area", TextEdit()->viewport(), {File("a.txt")}, {"Ala", ""}},
        {"on the page area",
         Part<QFrame>("pageArea"),
         {File("b.txt"), File("a.txt")},
         {"Bolek", ""}},
        {"on the tool button row",
         Part<QLabel>("toolStrip"),
         {QUrl(QStringLiteral("https://example.org/c.txt")), File("a.txt")},
         {"Ala", ""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Document().SetCurrentFileName(QStringLiteral("00001.txt"));
        Area().SetAllLines({"niezapisany", ""});
        dialogs.shown.clear();
        dialogs.unsavedWorkAnswers.push_back(QStringLiteral("no"));
        QMimeData data;
        data.setUrls(row.urls);
        EXPECT_TRUE(Drop(row.target, &data));
        EXPECT_TRUE(dialogs.shown.empty()) << "asked before the drop returned";
        QApplication::processEvents();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("unsaved"));
        EXPECT_EQ(Area().Store().AllLines(), row.opened);
        EXPECT_FALSE(Document().TextIsUnsaved());
        ExpectViewInStep();
    }
}

TEST_F(FileDrop, AnulujKeepsTheText) {
    Document().SetCurrentFileName(QStringLiteral("00001.txt"));
    Area().SetAllLines({"niezapisany", ""});
    dialogs.unsavedWorkAnswers.push_back(QStringLiteral("cancel"));
    QMimeData data;
    data.setUrls({File("a.txt")});
    EXPECT_TRUE(Drop(TextEdit()->viewport(), &data));
    QApplication::processEvents();
    EXPECT_EQ(Area().Store().AllLines(), (Lines{"niezapisany", ""}));
    EXPECT_EQ(Document().CurrentFileName(), QStringLiteral("00001.txt"));
}

// Text that is not a file goes into the editing area, as a paste does;
// the window around it takes no such drop.
TEST_F(FileDrop, TextIsInsertedNotOpened) {
    Document().SetCurrentFileName(QStringLiteral("00001.txt"));
    Area().SetAllLines({""});
    QMimeData data;
    data.setText(QStringLiteral("łódź"));
    EXPECT_FALSE(Drop(Part<QFrame>("pageArea"), &data));
    EXPECT_TRUE(Drop(TextEdit()->viewport(), &data));
    QApplication::processEvents();
    EXPECT_EQ(Area().Store().AllLines(), (Lines{"\xb3\xf3\x64\x9f"}));
    EXPECT_EQ(Document().CurrentFileName(), QStringLiteral("00001.txt"));
    EXPECT_TRUE(dialogs.shown.empty());
    ExpectViewInStep();
}

}  // namespace
