#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "page_document.h"

class AboutDialog;
class FindBar;
class GuideWindow;
class GoToPageDialog;
class NewTextDialog;
class PageView;
class ProgramSettings;
class QMenu;
class QAction;
class QCloseEvent;
class QEvent;
class QResizeEvent;
class QFrame;
class QLabel;
class QSessionManager;
class QToolButton;
class SetWindow;
class SpokenNotice;
class StatusLine;

// The main window: tool buttons, menu, the white page area with the editing
// widget, ruler, guide lines and page caption, and the status line. It is a
// view of the open text (PageDocument): it builds the widgets, hands the
// operator's commands and keys to the document, and shows what the document
// says. It owns the secondary windows.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    PageDocument& document() { return *document_; }

public slots:
    void newText();
    void newSet();
    void openText();
    void saveText();
    void clearText();
    void repairLayout();
    void showAbout();
    // "Podręcznik": one window, made the first time it is asked for.
    void showGuide();
    void openFindBar();
    void findNext();
    void findPrevious();
    void askForPage();
    void goToNextPage();
    void goToPreviousPage();
    // "Ostatnio otwierane": opens the text as "Otwórz" would; a file gone
    // since is said and taken off the list.
    void openRecentText(const std::string& path);
    // Once the window is shown: offers the texts that programs which ended
    // left unsaved, then opens a file named at start (if `path` is not empty)
    // as "Otwórz" would. The name is the bytes it was given as.
    void openFileAtStart(const std::string& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createActions();
    void createWidgets();
    void createMenu();
    void fillRecentMenu();
    void rememberText(const std::string& path);
    void fitToScreen();
    // The page's designed colours, and the guide lines and the ruler's marks
    // kept visible against what lies behind them under any colour scheme;
    // again whenever a palette reaches the page.
    void showPageColours();
    // The widgets whose palettes the page's colours are drawn from or set on.
    std::vector<QWidget*> pageParts() const;
    // The page area, the editing area and the guide lines follow the
    // window's height, and its width where it is wider than designed.
    void fitToWindow();
    QToolButton* createToolButton(int left, QAction* action);
    // Also as soon as the open text or its name changes, so that the line
    // never names a text that is no longer open.
    void updateStatusLine();
    void showCaretPage(int page);
    void commitData(QSessionManager& manager);
    // The find bar takes the bottom rows of the editing area while it is shown.
    void placeFindBar();
    void closeFindBar();
    void find(PageDocument::FindStep step);
    void goToPage(int page);
    // The wait cursor and "Proszę czekać…" while the document works.
    void showLongWork();
    void endLongWork();

    // Widgets, in the order they lie from back to front.
    QWidget* client_ = nullptr;
    QLabel* toolStrip_ = nullptr;
    QToolButton* newTextButton_ = nullptr;
    QToolButton* openTextButton_ = nullptr;
    QToolButton* saveTextButton_ = nullptr;
    QToolButton* clearTextButton_ = nullptr;
    QToolButton* repairLayoutButton_ = nullptr;
    QFrame* pageArea_ = nullptr;
    PageView* textEdit_ = nullptr;
    QFrame* rightEdge_ = nullptr;
    QLabel* ruler_ = nullptr;
    QFrame* leftEdge_ = nullptr;
    QLabel* pageCaption_ = nullptr;
    StatusLine* statusText_ = nullptr;
    SpokenNotice* statusNotice_ = nullptr;
    FindBar* findBar_ = nullptr;
    int fullTextHeight_ = 0;

    QAction* newTextAction_ = nullptr;
    QAction* newSetAction_ = nullptr;
    QAction* openTextAction_ = nullptr;
    QAction* saveTextAction_ = nullptr;
    QAction* clearTextAction_ = nullptr;
    QAction* repairLayoutAction_ = nullptr;
    QAction* quitAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* guideAction_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* findNextAction_ = nullptr;
    QAction* findPreviousAction_ = nullptr;
    QAction* goToPageAction_ = nullptr;
    QAction* nextPageAction_ = nullptr;
    QAction* previousPageAction_ = nullptr;

    QMenu* recentMenu_ = nullptr;

    PageDocument* document_ = nullptr;
    std::unique_ptr<ProgramSettings> settings_;
    NewTextDialog* newTextDialog_ = nullptr;
    AboutDialog* aboutDialog_ = nullptr;
    SetWindow* setWindow_ = nullptr;
    GoToPageDialog* goToPageDialog_ = nullptr;
    GuideWindow* guideWindow_ = nullptr;
    // Long work may nest (a save asked for before an open); the status text
    // it covers comes back when the outermost ends, as updated meanwhile.
    int longWorkDepth_ = 0;
    QString statusBeforeLongWork_;
    QString nameBeforeLongWork_;
};
