#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <system_error>

#include "about_dialog.h"
#include "dialogs.h"
#include "error_display.h"
#include "file_drop.h"
#include "file_names.h"
#include "find_bar.h"
#include "go_to_page_dialog.h"
#include "guide_window.h"
#include "long_work.h"
#include "new_text_dialog.h"
#include "page_document.h"
#include "page_view.h"
#include "pages/page_geometry.h"
#include "program_settings.h"
#include "readable_colour.h"
#include "set_window.h"
#include "spoken_notice.h"
#include "status_line.h"
#include "text_fit.h"
#include "view_editing_area.h"
#include "view_spelling_marks.h"
#include "window_fonts.h"

namespace {

// The designed width of the client area at 96 dpi; the frame is the window manager's.
constexpr int kDesignedWidth = 593;
constexpr int kDesignedTextWidth = 561;
constexpr int kStatusBarHeight = 19;

QFrame* CreatePanel(QWidget* parent, const char* name, const QRect& geometry,
                    const QColor& colour) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(geometry);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    return panel;
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void MakeWhiteLabel(QLabel* label) {
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    InstallAccessibleRoles();
    setWindowTitle(QStringLiteral("Palvero"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/palvero.svg")));
    setFont(WindowFont());
    settings_ = std::make_unique<ProgramSettings>();
    createActions();
    createWidgets();
    createMenu();
    fitToScreen();
    // The tool buttons show only their pictures; the texts they carry are
    // their actions' and are not shown.
    FitTexts(this, {newTextButton_, openTextButton_, saveTextButton_, clearTextButton_,
                    repairLayoutButton_});

    document_ = new PageDocument(std::make_unique<ViewEditingArea>(textEdit_), this, textEdit_);
    new ViewSpellingMarks(textEdit_);  // owned by the editing view
    textEdit_->onKeyPress = [this](const std::function<void()>& applyKey) {
        document_->TypeKey(applyKey);
    };
    connect(textEdit_, &PageView::keyReleased, this,
            [this] { RunHandler([this] { updateStatusLine(); }); });
    connect(textEdit_, &PageView::mouseReleased, this,
            [this] { RunHandler([this] { updateStatusLine(); }); });
    connect(document_, &PageDocument::caretMoved, this, &MainWindow::showCaretPage);
    connect(document_, &PageDocument::longWorkStarted, this, &MainWindow::showLongWork);
    connect(document_, &PageDocument::longWorkEnded, this, &MainWindow::endLongWork);
    connect(document_, &PageDocument::nameChanged, this, &MainWindow::updateStatusLine);
    connect(document_, &PageDocument::textOpened, this, &MainWindow::updateStatusLine);
    connect(document_, &PageDocument::textSaved, this, &MainWindow::updateStatusLine);
    connect(document_, &PageDocument::textOpened, this,
            [this] { rememberText(document_->OpenedFile()); });
    connect(document_, &PageDocument::textSaved, this,
            [this](const QString& path) { rememberText(FileNameBytes(path)); });
    fillRecentMenu();

    FileDropFilter* drops = AcceptFileDrops(this, textEdit_);
    connect(drops, &FileDropFilter::fileDropped, this,
            [this](const QString& path) { RunHandler([&] { document_->OpenDroppedFile(path); }); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitData,
            Qt::DirectConnection);

    // The secondary windows, hidden until asked for; each lies above this one.
    newTextDialog_ = new NewTextDialog(this);
    connect(newTextDialog_, &NewTextDialog::numberGiven, this, [this](const QString& number) {
        RunHandler([&] {
            document_->NewText(number);
            // The same number again keeps the name, yet the text grew.
            updateStatusLine();
            // The operator goes on typing the text just started.
            activateWindow();
            textEdit_->setFocus();
        });
    });
    aboutDialog_ = new AboutDialog(this);
    setWindow_ = new SetWindow(this);
    goToPageDialog_ = new GoToPageDialog(this);
    connect(goToPageDialog_, &GoToPageDialog::pageChosen, this, [this](int page) {
        RunHandler([&] {
            activateWindow();
            textEdit_->setFocus();
            goToPage(page);
        });
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::createActions() {
    // Each command once, with its texts and keys; a tool button shows the
    // same action as its menu item.
    const auto make = [this](const char* name, const QString& text, void (MainWindow::*slot)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this,
                [this, slot] { RunHandler([&] { (this->*slot)(); }); });
        return action;
    };
    const auto picture = [](QAction* action, const QString& hint, const QString& icon) {
        action->setToolTip(hint);
        action->setIcon(QIcon(icon));
        // The menu shows texts only.
        action->setIconVisibleInMenu(false);
    };
    newTextAction_ = make("newTextAction", QStringLiteral("&Tekst"), &MainWindow::newText);
    picture(newTextAction_, QStringLiteral("Nowy tekst"), QStringLiteral(":/icons/new-text.svg"));
    newSetAction_ = make("newSetAction", QStringLiteral("&Zestaw"), &MainWindow::newSet);
    openTextAction_ = make("openTextAction", QStringLiteral("&Otwórz"), &MainWindow::openText);
    openTextAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    picture(openTextAction_, QStringLiteral("Otwórz tekst"),
            QStringLiteral(":/icons/open-text.svg"));
    saveTextAction_ = make("saveTextAction", QStringLiteral("&Zapisz"), &MainWindow::saveText);
    saveTextAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    picture(saveTextAction_, QStringLiteral("Zapisz tekst"),
            QStringLiteral(":/icons/save-text.svg"));
    clearTextAction_ =
        make("clearTextAction", QStringLiteral("&Kasuj tekst"), &MainWindow::clearText);
    picture(clearTextAction_, QStringLiteral("Kasuj tekst"),
            QStringLiteral(":/icons/clear-text.svg"));
    repairLayoutAction_ = make("repairLayoutAction", QStringLiteral("Napraw &formatowanie"),
                               &MainWindow::repairLayout);
    picture(repairLayoutAction_, QStringLiteral("Napraw formatowanie"),
            QStringLiteral(":/icons/repair-layout.svg"));
    // Closing asks first when the text is unsaved (closeEvent).
    quitAction_ = new QAction(QStringLiteral("&Wyjdź"), this);
    quitAction_->setObjectName(QStringLiteral("quitAction"));
    connect(quitAction_, &QAction::triggered, this, &QWidget::close);
    aboutAction_ = make("aboutAction", QStringLiteral("&O programie..."), &MainWindow::showAbout);
    guideAction_ = make("guideAction", QStringLiteral("&Podręcznik"), &MainWindow::showGuide);
    guideAction_->setShortcut(QKeySequence(Qt::Key_F1));
    // Help from whichever window of the program has the focus.
    guideAction_->setShortcutContext(Qt::ApplicationShortcut);

    // Finding and paging move the caret only; their keys work wherever the
    // focus is in this window, the find bar's field included.
    const auto key = [this](QAction* action, const QKeySequence& keys) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    };
    findAction_ = make("findAction", QStringLiteral("&Znajdź…"), &MainWindow::openFindBar);
    key(findAction_, QKeySequence(Qt::CTRL | Qt::Key_F));
    findNextAction_ =
        make("findNextAction", QStringLiteral("Znajdź &następny"), &MainWindow::findNext);
    key(findNextAction_, QKeySequence(Qt::Key_F3));
    findPreviousAction_ =
        make("findPreviousAction", QStringLiteral("Znajdź &poprzedni"), &MainWindow::findPrevious);
    key(findPreviousAction_, QKeySequence(Qt::SHIFT | Qt::Key_F3));
    goToPageAction_ =
        make("goToPageAction", QStringLiteral("Przejdź do &strony…"), &MainWindow::askForPage);
    key(goToPageAction_, QKeySequence(Qt::CTRL | Qt::Key_G));
    // Keys without a menu item.
    nextPageAction_ =
        make("nextPageAction", QStringLiteral("Następna strona"), &MainWindow::goToNextPage);
    key(nextPageAction_, QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    previousPageAction_ = make("previousPageAction", QStringLiteral("Poprzednia strona"),
                               &MainWindow::goToPreviousPage);
    key(previousPageAction_, QKeySequence(Qt::CTRL | Qt::Key_PageUp));
}

QToolButton* MainWindow::createToolButton(int left, QAction* action) {
    auto* button = new QToolButton(client_);
    button->setDefaultAction(action);
    button->setObjectName(
        action->objectName().replace(QStringLiteral("Action"), QStringLiteral("Button")));
    button->setGeometry(left, 0, 40, 40);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setAccessibleName(action->toolTip());
    // A click leaves the focus in the editing area, as a speed button does;
    // Tab still reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void MainWindow::createWidgets() {
    client_ = new QWidget(this);
    setCentralWidget(client_);

    // Drawn on the window surface, below every windowed control.
    toolStrip_ = new QLabel(client_);
    toolStrip_->setObjectName(QStringLiteral("toolStrip"));
    toolStrip_->setGeometry(0, 40, 592, 24);
    MakeWhiteLabel(toolStrip_);
    newTextButton_ = createToolButton(0, newTextAction_);
    openTextButton_ = createToolButton(56, openTextAction_);
    saveTextButton_ = createToolButton(96, saveTextAction_);
    clearTextButton_ = createToolButton(152, clearTextAction_);
    repairLayoutButton_ = createToolButton(208, repairLayoutAction_);

    pageArea_ = CreatePanel(client_, "pageArea", QRect(0, 64, 593, 457), Qt::white);

    textEdit_ = new PageView(client_);
    textEdit_->setObjectName(QStringLiteral("textEdit"));
    textEdit_->setGeometry(16, 96, 561, 409);
    textEdit_->setFont(EditingAreaFont());

    // The right guide line marks the real right edge of 20 characters.
    const QFontMetrics metrics(EditingAreaFont());
    const int textLeft = textEdit_->x() + textEdit_->Margin();
    const int rightEdge = textLeft + metrics.horizontalAdvance(QString(palvero::PageWidth, u'm'));
    rightEdge_ = CreatePanel(client_, "rightEdge", QRect(rightEdge, 99, 1, 385), Qt::black);
    rightEdge_->setAccessibleName(QStringLiteral("Prawa krawędź wiersza"));

    ruler_ = new QLabel(QString(palvero::PageWidth, u'-'), client_);
    ruler_->setObjectName(QStringLiteral("ruler"));
    ruler_->setGeometry(8, 56, 249, 41);
    ruler_->setFont(EditingAreaFont());
    ruler_->setAlignment(Qt::AlignCenter);
    MakeWhiteLabel(ruler_);
    // The label's text is what a screen reader reads; the role word only describes it.
    ruler_->setAccessibleDescription(QStringLiteral("Linijka"));

    leftEdge_ = CreatePanel(client_, "leftEdge", QRect(14, 100, 1, 385), Qt::black);
    leftEdge_->setAccessibleName(QStringLiteral("Lewa krawędź wiersza"));

    pageCaption_ = new QLabel(QStringLiteral("Strona tytułowa (nie będzie wyświetlana)"), client_);
    pageCaption_->setObjectName(QStringLiteral("pageCaption"));
    pageCaption_->setGeometry(272, 64, 281, 33);
    pageCaption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont captionFont = WindowFont();
    captionFont.setPixelSize(13);
    captionFont.setBold(true);
    pageCaption_->setFont(captionFont);
    MakeWhiteLabel(pageCaption_);
    QPalette captionPalette = pageCaption_->palette();
    captionPalette.setColor(QPalette::WindowText, Qt::red);
    pageCaption_->setPalette(captionPalette);

    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    statusBar->setFixedHeight(kStatusBarHeight);
    statusText_ = new StatusLine(statusBar);
    statusBar->addWidget(statusText_, 1);
    statusNotice_ = new SpokenNotice(statusBar);
    setStatusBar(statusBar);

    findBar_ = new FindBar(client_);
    connect(findBar_, &FindBar::soughtEdited, this,
            [this] { RunHandler([&] { find(PageDocument::FindStep::FromSelectionStart); }); });
    connect(findBar_, &FindBar::nextWanted, this, &MainWindow::findNext);
    connect(findBar_, &FindBar::previousWanted, this, &MainWindow::findPrevious);
    connect(findBar_, &FindBar::closed, this, &MainWindow::closeFindBar);

    showPageColours();
    for (QWidget* part : pageParts()) part->installEventFilter(this);
    textEdit_->setFocus();
}

std::vector<QWidget*> MainWindow::pageParts() const {
    return {client_, textEdit_, pageArea_, toolStrip_, ruler_, leftEdge_, rightEdge_, pageCaption_};
}

void MainWindow::showPageColours() {
    // The page area, the strip above it and the ruler are white, the page
    // caption red and the guide lines black, as designed; the editing area
    // and the ruler's text take the desktop's colours. Set again each time:
    // a desktop may put its scheme over every widget's own colours (qt6ct
    // does when its scheme changes). Unchanged colours send no event.
    for (QWidget* white :
         std::initializer_list<QWidget*>{pageArea_, toolStrip_, ruler_, pageCaption_}) {
        SetColour(white, QPalette::Window, Qt::white);
    }
    SetColour(pageCaption_, QPalette::WindowText, Qt::red);
    // A guide line over a dark editing area, or light ruler marks on white,
    // give way just as far as needed toward the palette's own colour.
    const QColor black(Qt::black);
    const QPalette& page = client_->palette();
    const QColor textBase = textEdit_->palette().color(QPalette::Base);
    const QColor text = textEdit_->palette().color(QPalette::Text);
    SetColour(leftEdge_, QPalette::Window,
              ReadableOn(Qt::white, black, page.color(QPalette::WindowText)));
    SetColour(rightEdge_, QPalette::Window, ReadableOn(textBase, black, text));
    SetColour(ruler_, QPalette::WindowText,
              ReadableOn(Qt::white, page.color(QPalette::WindowText), black));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A colour scheme changed while the program runs reaches each widget as
    // a new palette, the page's parts one by one: each time, the page's
    // colours are set again from what has arrived so far.
    if (event->type() == QEvent::PaletteChange) {
        const std::vector<QWidget*> parts = pageParts();
        if (std::find(parts.begin(), parts.end(), watched) != parts.end()) showPageColours();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::createMenu() {
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&Plik"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    QMenu* newMenu = fileMenu->addMenu(QStringLiteral("&Nowy"));
    newMenu->addAction(newTextAction_);
    newMenu->addAction(newSetAction_);
    fileMenu->addAction(openTextAction_);
    recentMenu_ = fileMenu->addMenu(QStringLiteral("O&statnio otwierane"));
    recentMenu_->setObjectName(QStringLiteral("recentMenu"));
    fileMenu->addAction(saveTextAction_);
    fileMenu->addAction(quitAction_);
    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("&Edycja"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    editMenu->addAction(findAction_);
    editMenu->addAction(findNextAction_);
    editMenu->addAction(findPreviousAction_);
    editMenu->addSeparator();
    editMenu->addAction(goToPageAction_);
    // The same commands as the tool buttons, for the keyboard and the menu.
    editMenu->addSeparator();
    editMenu->addAction(repairLayoutAction_);
    editMenu->addAction(clearTextAction_);
    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("P&omoc"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addAction(guideAction_);
    helpMenu->addAction(aboutAction_);
}

void MainWindow::fillRecentMenu() {
    recentMenu_->clear();
    int number = 0;
    for (const std::string& path : settings_->RecentTexts()) {
        const QString name = ShownFileName(path);
        // Digits as access keys; a "&" in the name is shown as it is.
        QAction* item = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(++number).arg(
            QString(name).replace(u'&', QStringLiteral("&&"))));
        connect(item, &QAction::triggered, this,
                [this, path] { RunHandler([&] { openRecentText(path); }); });
    }
    recentMenu_->setEnabled(number > 0);
}

void MainWindow::rememberText(const std::string& path) {
    settings_->AddRecentText(path);
    fillRecentMenu();
}

void MainWindow::openRecentText(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) {
        settings_->RemoveRecentText(path);
        fillRecentMenu();
        ShowMessage(
            QStringLiteral("Plik %1 nie istnieje. Usunięto go z listy ostatnio otwieranych.")
                .arg(ShownFileName(path)));
        return;
    }
    if (document_->MayLeaveText()) document_->OpenTextFileAt(path);
}

void MainWindow::fitToScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 768;
    // The window is 80 pixels shorter than the screen. Its client area is
    // what lies below the menu bar; the window manager's frame is its own.
    const int windowHeight = screenHeight - 80;
    resize(kDesignedWidth, windowHeight);
    fitToWindow();
    // Later widgets lie above earlier ones.
    pageArea_->raise();
    textEdit_->raise();
    rightEdge_->raise();
    ruler_->raise();
    leftEdge_->raise();
    pageCaption_->raise();
}

void MainWindow::fitToWindow() {
    // The client area is what lies below the menu bar; the window manager's
    // frame is its own.
    const int menuHeight =
        menuBar()->isVisible() ? menuBar()->height() : menuBar()->sizeHint().height();
    const int clientHeight = height() - menuHeight;
    const int textHeight = std::max(0, clientHeight - 135);
    // Wider than designed, the white areas and the text reach the right edge.
    const int wider = std::max(0, width() - kDesignedWidth);
    textEdit_->resize(kDesignedTextWidth + wider, textHeight);
    fullTextHeight_ = textHeight;
    pageArea_->resize(kDesignedWidth + wider,
                      std::max(0, clientHeight - kStatusBarHeight - 40 - 24));
    toolStrip_->resize(kDesignedWidth - 1 + wider, toolStrip_->height());
    rightEdge_->resize(1, textHeight);
    leftEdge_->resize(1, textHeight);
    placeFindBar();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fitToWindow();
}

void MainWindow::updateStatusLine() {
    showCaretPage(document_->CaretPage());
    if (longWorkDepth_ > 0) {
        // Shown once the work is done; "Proszę czekać…" stays till then.
        statusBeforeLongWork_ = document_->StatusLine();
        nameBeforeLongWork_ = document_->CurrentFileName();
        return;
    }
    statusText_->setStatus(document_->StatusLine(), document_->CurrentFileName());
}

void MainWindow::showLongWork() {
    if (longWorkDepth_++ > 0) return;
    statusBeforeLongWork_ = statusText_->fullText();
    nameBeforeLongWork_ = statusText_->fileName();
    statusText_->setStatus(QStringLiteral("Proszę czekać…"), QString());
    statusNotice_->say(statusText_->text());
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Painted now: no event is handled until the work ends.
    statusText_->repaint();
}

void MainWindow::endLongWork() {
    if (--longWorkDepth_ > 0) return;
    QApplication::restoreOverrideCursor();
    statusNotice_->clear();
    statusText_->setStatus(statusBeforeLongWork_, nameBeforeLongWork_);
}

void MainWindow::showCaretPage(int page) {
    pageCaption_->setText(QString::fromUtf8(palvero::PageCaptionText(page)));
}

void MainWindow::newText() {
    newTextDialog_->showAndRaise();
}

void MainWindow::newSet() {
    setWindow_->showAndRaise();
}

void MainWindow::showAbout() {
    aboutDialog_->showAndRaise();
}

void MainWindow::showGuide() {
    if (guideWindow_ == nullptr) guideWindow_ = new GuideWindow(this);
    guideWindow_->showAndRaise();
}

void MainWindow::openText() {
    document_->OpenText();
}

void MainWindow::saveText() {
    document_->SaveText();
}

void MainWindow::clearText() {
    const LongWork work(*document_);
    document_->ClearText();
}

void MainWindow::repairLayout() {
    {
        const LongWork work(*document_);
        document_->RepairFormatting();
    }
    // The operator goes on typing behind the repaired text.
    textEdit_->setFocus();
}

void MainWindow::openFindBar() {
    // The selected words are what is sought, a line break in them a space.
    QString selected = textEdit_->SelectedText();
    selected.replace(u'\n', u' ');
    findBar_->open(selected);
    placeFindBar();
}

void MainWindow::findNext() {
    if (findBar_->sought().isEmpty()) {
        openFindBar();
        return;
    }
    find(PageDocument::FindStep::Next);
}

void MainWindow::findPrevious() {
    if (findBar_->sought().isEmpty()) {
        openFindBar();
        return;
    }
    find(PageDocument::FindStep::Previous);
}

void MainWindow::find(PageDocument::FindStep step) {
    // F3 with the bar closed shows it again, so its outcome has a place.
    if (findBar_->isHidden()) {
        findBar_->show();
        placeFindBar();
    }
    // A field emptied by the operator seeks nothing: nothing to say "Nie
    // znaleziono" about, and the caret stays.
    if (findBar_->sought().isEmpty()) {
        findBar_->showOutcome(PageDocument::FindOutcome::Found);
        return;
    }
    findBar_->showOutcome(document_->Find(findBar_->sought(), step));
    updateStatusLine();
}

void MainWindow::closeFindBar() {
    placeFindBar();
    // Back to the text, the match still selected.
    textEdit_->setFocus();
}

void MainWindow::placeFindBar() {
    // Below the editing area, in the white strip above the status line; the
    // area gives up the rows the bar needs beyond the strip.
    const int bottom = pageArea_->geometry().bottom() + 1;
    const int height = findBar_->sizeHint().height();
    const int top = bottom - height - 2;
    findBar_->setGeometry(textEdit_->x(), top, textEdit_->width(), height);
    const int textBottom = textEdit_->y() + fullTextHeight_;
    const int overlap = findBar_->isVisible() ? std::max(0, textBottom - top) : 0;
    textEdit_->resize(textEdit_->width(), fullTextHeight_ - overlap);
    findBar_->raise();
    textEdit_->EnsureCaretVisible();
}

void MainWindow::askForPage() {
    goToPageDialog_->ask(document_->LastPageToGoTo(), document_->CaretPage());
}

void MainWindow::goToPage(int page) {
    document_->GoToPage(page);
    updateStatusLine();
}

void MainWindow::goToNextPage() {
    goToPage(document_->CaretPage() + 1);
}

void MainWindow::goToPreviousPage() {
    goToPage(document_->CaretPage() - 1);
}

void MainWindow::openFileAtStart(const std::string& path) {
    // Queued behind the showing of the window, so that an error box has the
    // window behind it and the program goes on with it afterwards.
    // A restored text is unsaved: another file named goes in only once the
    // operator has agreed to leave it, and the file it was is not opened over it.
    QTimer::singleShot(0, this, [this, path] {
        RunHandler([&] {
            document_->TellLeftBackups();
            const bool restored = document_->OfferRecoveredText();
            // A restored text may keep the name the window had: say it anyway.
            if (restored) updateStatusLine();
            if (path.empty()) return;
            if (restored && (document_->IsOpenedFile(path) || !document_->MayLeaveText())) return;
            document_->OpenTextFileAt(path);
        });
    });
}

void MainWindow::commitData(QSessionManager& manager) {
    bool mayEnd = true;
    RunHandler([&] {
        // The set file is asked about after the text, where asking is allowed.
        mayEnd = document_->MayEndSession(manager.allowsInteraction()) &&
                 (!manager.allowsInteraction() || setWindow_->MayLeave());
    });
    if (!mayEnd) manager.cancel();
    manager.release();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    bool leave = false;
    RunHandler([&] { leave = document_->MayLeaveText() && setWindow_->MayLeave(); });
    event->setAccepted(leave);
}
