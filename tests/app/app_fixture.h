#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "about_box.h"
#include "fake_dialogs.h"
#include "form1.h"
#include "form4.h"
#include "memo.h"
#include "memo_editing_area.h"
#include "new_document_form.h"
#include "startup.h"
#include "windows.h"

// Creates the four windows as start-up does, with the dialogs answered by a
// test double, and removes them afterwards.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateWindows());
        Form1->show();
        Form1->activateWindow();
        Form1->Memo1->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { DestroyWindows(); }

    // One key event per character, with the character as its text (QTest's
    // keyClicks refuses non-ASCII characters).
    static void Type(QWidget* widget, const QString& text) {
        for (QChar c : text) {
            int key = Qt::Key_unknown;
            if (c == u'\r') {
                key = Qt::Key_Return;
            } else if (c == u'\b') {
                key = Qt::Key_Backspace;
            } else if (c.isLetterOrNumber() && c.unicode() < 0x80) {
                key = c.toUpper().unicode();
            } else if (c == u' ') {
                key = Qt::Key_Space;
            }
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }

    // The widget's document must hold exactly what the mirror holds.
    static void ExpectMirrorInStep() {
        EXPECT_EQ(Form1->Area().ReadDocumentLines(), Form1->Area().Mirror().AllLines());
    }

    FakeDialogs dialogs;
};
