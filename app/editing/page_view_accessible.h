#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PageView;

// PageView as a screen reader and a magnifier meet it: an editable,
// multi-line text whose characters are the operator's text, each Windows-1250
// byte one character and each line break one, as the window's QPlainTextEdit
// counts them. Offsets turn into places through the area's line starts, so no
// call copies the text but the one that asks for all of it.
//
// Where that widget's accessible text is wrong, this one is not: a
// character's rectangle is the cell it is painted in (the widget puts every
// row where the first one is), a point finds the character under it (the
// widget finds none), and the text before and after an offset is the unit
// before and after it (the widget gives the unit at it again).
class PageViewAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit PageViewAccessible(PageView* view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface: edits of the area, the caret and the
    // anchor kept on the characters they stood by, as in the widget.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    PageView* View() const;
    // The unit of `boundary` holding `offset`, as [start, end).
    std::pair<int, int> UnitAt(int offset, QAccessible::TextBoundaryType boundary) const;
};

// Makes Qt build a PageViewAccessible for every PageView; once a process.
void InstallPageViewAccessibility();

// Tells assistive technology what changes in a PageView: the caret, the
// selection and every text the store's edits insert and remove, with the
// offsets and the texts. Made by the view as its child. While accessibility
// is off it does nothing but forget what it knew.
//
// An edit is told after the store holds the new text, so the removed text is
// known only where it was kept beforehand: the lines around the caret, where
// the operator types, are kept (short ones), and an edit there is told as the
// characters it changed. Elsewhere the removed text is told by its length in
// spaces, as the window's QPlainTextEdit tells every removal.
class PageViewAccessibleEvents : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit PageViewAccessibleEvents(PageView* view);
    ~PageViewAccessibleEvents() override;

    // Where the events go instead of QAccessible::updateAccessibility(), and
    // accessibility counted as on: without a platform's accessibility (the
    // offscreen tests) Qt drops every event before any handler sees it.
    void SetEventSinkForTesting(std::function<void(QAccessibleEvent&)> sink);

    void accessibilityActiveChanged(bool active) override;

private:
    bool Active() const;
    void Send(QAccessibleEvent& event);
    // Reads what later events are measured against: the length, the caret,
    // the selection and the lines around the caret.
    void Start();
    void Forget();
    void KeepLinesAroundCaret();
    void TellCaret();
    void TellEdit(int first, int removed, int inserted);
    void TellNewArea();
    // The old text of lines [first, first + count), if they were kept.
    std::optional<QString> KeptText(int first, int count) const;

    PageView* view_;
    std::function<void(QAccessibleEvent&)> sink_;
    bool started_ = false;
    int characters_ = 0;
    int caret_ = 0;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
    // Lines [keptFirst_, keptFirst_ + kept_.size()) as they were.
    int keptFirst_ = 0;
    std::vector<std::string> kept_;
};
