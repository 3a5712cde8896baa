#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

#include "about_dialog.h"
#include "find_bar.h"
#include "go_to_page_dialog.h"
#include "guide_window.h"
#include "main_window.h"
#include "new_text_dialog.h"
#include "page_document.h"
#include "page_view.h"
#include "set_window.h"
#include "text/memory_editing_area.h"
#include "text_conversion.h"
#include "view_editing_area.h"

// How the tests reach the windows: the main window the fixture made, its
// document, and its parts by their object names, as an outside observer
// would; the windows keep their widgets private.

// The window under test; set by the fixture while it lives.
inline MainWindow*& TestWindowSlot() {
    static MainWindow* window = nullptr;
    return window;
}

inline MainWindow* Window() {
    return TestWindowSlot();
}
inline PageDocument& Document() {
    return Window()->document();
}
inline WindowEditingArea& Area() {
    return Document().Area();
}

// The child of `parent` of that type and name; a missing part fails the test
// that asked for it.
template <typename T>
T* PartOf(const QObject* parent, const char* name) {
    T* part = parent->findChild<T*>(QLatin1String(name));
    if (part == nullptr) ADD_FAILURE() << "no part named " << name;
    return part;
}
template <typename T>
T* Part(const char* name) {
    return PartOf<T>(Window(), name);
}

inline PageView* TextEdit() {
    return Part<PageView>("textEdit");
}
// What the tests read of the editing widget, in words that hold whichever
// widget shows the text.
inline bool EditorCanUndo() {
    return TextEdit()->CanUndo();
}
inline QString EditorSelectedText() {
    return TextEdit()->SelectedText();
}
// The caret, in the viewport's coordinates.
inline QRect EditorCaretRect() {
    return TextEdit()->CaretRect();
}
// The line shown at the top.
inline int EditorTopLine() {
    return TextEdit()->Rows()->PlaceOfRow(TextEdit()->TopRow()).line;
}
// The view shows the store it is given, its selection's lower end the
// store's caret.
inline void ExpectViewInStep() {
    const PageView* view = TextEdit();
    ASSERT_EQ(view->Area(), &Area().Store());
    const palvero::TextPlace low = std::min(view->Caret(), view->Anchor());
    EXPECT_EQ(Area().SelStart(), Area().LineIndex(low.line) + low.column);
}

// Places as a document counts them: one position a line break.
inline int EditorPosition(palvero::TextPlace place) {
    return Area().LineIndex(place.line) - place.line + place.column;
}
inline palvero::TextPlace EditorPlace(int position) {
    const int line = Area().Store().LineFromSingleBreakPosition(position);
    return {line, position - (Area().LineIndex(line) - line)};
}
inline int EditorAnchorPosition() {
    return EditorPosition(TextEdit()->Anchor());
}
inline int EditorCaretPosition() {
    return EditorPosition(TextEdit()->Caret());
}
inline void EditorSelect(int anchor, int position) {
    TextEdit()->SetCaret(EditorPlace(anchor));
    TextEdit()->SetCaret(EditorPlace(position), true);
}
inline QString EditorText() {
    QStringList lines;
    for (const std::string& line : TextEdit()->Area()->AllLines()) lines << FromWindows1250(line);
    return lines.join(u'\n');
}
inline QToolButton* ToolButton(const char* name) {
    return Part<QToolButton>(name);
}
inline QAction* MenuAction(const char* name) {
    return Part<QAction>(name);
}

inline NewTextDialog* NewTextWindow() {
    return Window()->findChild<NewTextDialog*>();
}
inline QLineEdit* NewTextNumber() {
    return PartOf<QLineEdit>(NewTextWindow(), "numberField");
}
inline QPushButton* NewTextOk() {
    return PartOf<QPushButton>(NewTextWindow(), "okButton");
}

inline AboutDialog* AboutWindow() {
    return Window()->findChild<AboutDialog*>();
}
inline QPushButton* AboutClose() {
    return PartOf<QPushButton>(AboutWindow(), "closeButton");
}

// The find bar and its parts.
inline FindBar* FindBarPart() {
    return Part<FindBar>("findBar");
}
inline QLineEdit* FindField() {
    return Part<QLineEdit>("findField");
}
inline QLabel* FindOutcome() {
    return Part<QLabel>("findOutcome");
}

// "Przejdź do strony" and its parts.
inline GoToPageDialog* GoToPageWindow() {
    return Window()->findChild<GoToPageDialog*>();
}
inline QLineEdit* PageField() {
    return PartOf<QLineEdit>(GoToPageWindow(), "pageField");
}
inline QLabel* PageLabel() {
    return PartOf<QLabel>(GoToPageWindow(), "pageLabel");
}

// "Podręcznik", made the first time the operator asks for it: asked for
// here when it is not there yet.
inline GuideWindow* GuideWindowPart() {
    if (auto* guide = Window()->findChild<GuideWindow*>()) return guide;
    Window()->showGuide();
    return Window()->findChild<GuideWindow*>();
}

// "Nowy zestaw" and its fields.
struct SetWindowParts {
    SetWindow* window = nullptr;
    QLineEdit* number = nullptr;
    QLineEdit* title = nullptr;
    QPushButton* setHeading = nullptr;
    QLineEdit* textNumber = nullptr;
    QLineEdit* pageCount = nullptr;
    QPushButton* add = nullptr;
    QLabel* chosenTexts = nullptr;
    QPushButton* save = nullptr;
};

inline SetWindowParts SetParts() {
    SetWindowParts parts;
    parts.window = Window()->findChild<SetWindow*>();
    parts.number = PartOf<QLineEdit>(parts.window, "numberField");
    parts.title = PartOf<QLineEdit>(parts.window, "titleField");
    parts.setHeading = PartOf<QPushButton>(parts.window, "setHeadingButton");
    parts.textNumber = PartOf<QLineEdit>(parts.window, "textNumberField");
    parts.pageCount = PartOf<QLineEdit>(parts.window, "pageCountField");
    parts.add = PartOf<QPushButton>(parts.window, "addButton");
    parts.chosenTexts = PartOf<QLabel>(parts.window, "chosenTexts");
    parts.save = PartOf<QPushButton>(parts.window, "saveButton");
    return parts;
}
