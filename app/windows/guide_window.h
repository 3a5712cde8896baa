#pragma once

#include <QDialog>

class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "Podręcznik": the user's guide shipped in the program's resources, shown
// beside the main window. Qt tells assistive technology nothing of the
// headings inside a text, so they are listed in a contents tree too: a
// screen reader moves there by section and reads on in the text from the
// chosen heading. Esc hides the window; showing it again brings the same
// window to the front, where it was left.
class GuideWindow : public QDialog {
    Q_OBJECT
public:
    explicit GuideWindow(QWidget* parent);

    void showAndRaise();

private:
    void fillContents();
    // The text's caret to the section's heading, the heading at the top.
    void showSection(const QTreeWidgetItem* item);

    QTreeWidget* contents_ = nullptr;
    QTextEdit* text_ = nullptr;
    bool shownBefore_ = false;
};
