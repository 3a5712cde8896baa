#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "page_text_edit.h"
#include "page_view.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"
#include "window_fonts.h"

// Our view and the window's widget, each over the same text at the same
// size and font, shown: the view's tests hold one against the other.
class ViewBesideWidgetTest : public ::testing::Test {
protected:
    static QSize ViewSize() { return {200, 150}; }

    void SetUp() override {
        view.setFont(EditingAreaFont());
        view.resize(ViewSize());
        edit.setFont(EditingAreaFont());
        edit.resize(ViewSize());
    }
    void Show(const std::vector<std::string>& lines) {
        area.SetAllLines(lines);
        view.SetArea(&area);
        QString text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) text += u'\n';
            text += FromWindows1250(lines[i]);
        }
        edit.setPlainText(text);
        view.show();
        edit.show();
        QApplication::processEvents();
    }

    palvero::MemoryEditingArea area;
    PageView view;
    PageTextEdit edit;
};
