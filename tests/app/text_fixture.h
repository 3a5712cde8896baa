#pragma once

#include <QString>
#include <QTest>

#include "app_fixture.h"
#include "page_lines.h"

// The warning each key gives while no text is open.
inline const QString kNoTextWarning =
    QStringLiteral("Otwórz najpierw istniejący tekst lub stwórz nowy.");

// The main window with a text open: its lines and caret put straight into
// the editing area, then checked in the mirror and the widget alike.
class TextFixture : public AppFixture {
protected:
    static void OpenText(const page_lines::Lines& lines, page_lines::Caret caret) {
        Document().SetCurrentFileName(QStringLiteral("00001.txt"));
        Area().SetAllLines(lines);
        PutCaret(caret);
    }
    static void PutCaret(page_lines::Caret caret) {
        Area().SetSelStart(page_lines::OffsetOf(Area(), caret));
    }
    // Lines of the mirror and of the widget, and the widget's caret.
    static void ExpectTextAndCaret(const page_lines::Lines& lines, page_lines::Caret caret) {
        EXPECT_EQ(Area().Store().AllLines(), lines);
        ExpectViewInStep();
        EXPECT_EQ(page_lines::CaretOf(Area()), caret);
    }
    static void Undo() { QTest::keyClick(TextEdit(), Qt::Key_Z, Qt::ControlModifier); }
    static void Redo() {
        QTest::keyClick(TextEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
};
