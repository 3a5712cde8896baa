#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "fake_dialogs.h"
#include "main_window.h"
#include "startup.h"
#include "window_parts.h"

// Creates the main window as start-up does, with the dialogs answered by a
// test double, and removes it afterwards.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = CreateMainWindow();
        ASSERT_TRUE(window_);
        TestWindowSlot() = window_.get();
        Window()->show();
        Window()->activateWindow();
        TextEdit()->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override {
        TestWindowSlot() = nullptr;
        window_.reset();
    }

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

    FakeDialogs dialogs;

private:
    std::unique_ptr<MainWindow> window_;
};
