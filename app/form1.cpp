/*
 * Builds the main window's controls and menu, sizes them to the screen and passes the operator's
 * clicks on to the routines that do the work. The constructor creates the controls and the menu
 * first, because FormCreate measures and resizes them. Opening, saving and starting a new text
 * each end in the same call whether they come from a tool button or the menu. The page figures are
 * worked out from area_, the editing area over Memo1, and UpdateStatusLine shows them when Memo1
 * reports a released key or mouse button.
 */
#include "form1.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "about_box.h"
#include "error_display.h"
#include "file_drop.h"
#include "form4.h"
#include "memo.h"
#include "memo_editing_area.h"
#include "new_document_form.h"
#include "page_geometry.h"
#include "spelling_marks.h"
#include "text_fit.h"
#include "windows.h"

namespace {

// The designed width of the client area at 96 dpi; the frame is the window manager's.
constexpr int kDesignedWidth = 593;
// Fixes the bar's height in CreateControls and is taken off Panel1's height in FormCreate. The 135
// taken off Memo1's height there is a separate number, so a new value here means checking that one
// too.
constexpr int kStatusBarHeight = 19;

// A plain child widget shows its parent's background, so the colour appears only with
// autoFillBackground on. The parent owns the returned panel.
QFrame* CreatePanel(QWidget* parent, const QRect& geometry, const QColor& colour) {
    auto* panel = new QFrame(parent);
    panel->setGeometry(geometry);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    return panel;
}

void MakeWhiteLabel(QLabel* label) {
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
}

}  // namespace

// The font is set before the controls exist, so children without a font of their own inherit it.
// RecordSavedText and AcceptFileDrops need the editing area, so they come after CreateControls.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Palvero"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/palvero.svg")));
    setFont(WindowFont());
    CreateControls();
    CreateMenu();
    FormCreate();
    FitTexts(this);
    // The empty text at start is what the operator has nothing to lose of.
    RecordSavedText();
    AcceptFileDrops(this, Memo1);
    // The session manager may be used only while the signal is being emitted, so the slot has to
    // run directly and not from the queue.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::CommitData,
            Qt::DirectConnection);
}

TForm1::~TForm1() = default;

// The handler is a member pointer, copied into the lambda because the click comes long after this
// call returns. RunHandler keeps its exceptions out of Qt's signal code.
QToolButton* TForm1::CreateSpeedButton(int left, const QString& hint, const QString& picture,
                                       void (TForm1::*handler)()) {
    auto* button = new QToolButton(client_);
    button->setGeometry(left, 0, 40, 40);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    // A click leaves the focus in the editing area, as a speed button does;
    // Tab still reaches the button, so clearing and repairing, which have no
    // menu item, work from the keyboard too.
    button->setFocusPolicy(Qt::TabFocus);
    connect(button, &QToolButton::clicked, this,
            [this, handler] { RunHandler([&] { (this->*handler)(); }); });
    return button;
}

void TForm1::CreateControls() {
    client_ = new QWidget(this);
    setCentralWidget(client_);

    // Drawn on the window surface, below every windowed control.
    Label1 = new QLabel(client_);
    Label1->setGeometry(0, 40, 592, 24);
    MakeWhiteLabel(Label1);
    SpeedButton3 =
        CreateSpeedButton(0, QStringLiteral("Nowy tekst"), QStringLiteral(":/icons/new-text.svg"),
                          &TForm1::SpeedButton3Click);
    SpeedButton2 =
        CreateSpeedButton(56, QStringLiteral("Otwórz tekst"),
                          QStringLiteral(":/icons/open-text.svg"), &TForm1::SpeedButton2Click);
    SpeedButton1 =
        CreateSpeedButton(96, QStringLiteral("Zapisz tekst"),
                          QStringLiteral(":/icons/save-text.svg"), &TForm1::SpeedButton1Click);
    SpeedButton4 =
        CreateSpeedButton(152, QStringLiteral("Kasuj tekst"),
                          QStringLiteral(":/icons/clear-text.svg"), &TForm1::SpeedButton4Click);
    SpeedButton5 =
        CreateSpeedButton(208, QStringLiteral("Napraw formatowanie"),
                          QStringLiteral(":/icons/repair-layout.svg"), &TForm1::SpeedButton5Click);

    Panel1 = CreatePanel(client_, QRect(0, 64, 593, 457), Qt::white);

    Memo1 = new Memo(client_);
    Memo1->setGeometry(16, 96, 561, 409);
    Memo1->setFont(EditingAreaFont());
    area_ = new MemoEditingArea(Memo1);
    new SpellingMarks(Memo1);  // owned by the editing area's widget
    // Passes applyKey on uncalled, so Memo1KeyPress decides when the typed key goes into the text,
    // before or after the program's own edits.
    Memo1->onKeyPress = [this](QChar key, const std::function<void()>& applyKey) {
        Memo1KeyPress(key, applyKey);
    };
    Memo1->onKeyUp = [this] { Memo1KeyUp(); };
    Memo1->onMouseUp = [this] { Memo1MouseUp(); };

    // The right guide line marks the real right edge of 20 characters.
    const QFontMetrics metrics(EditingAreaFont());
    // The text starts at Memo1's left edge plus the document margin. With a margin of 4 and
    // characters 12 pixels wide, the line stands at 16 + 4 + 20 * 12 = 260.
    const int textLeft = Memo1->x() + static_cast<int>(Memo1->document()->documentMargin());
    const int rightEdge = textLeft + metrics.horizontalAdvance(QString(palvero::PageWidth, u'm'));
    Panel2 = CreatePanel(client_, QRect(rightEdge, 99, 1, 385), Qt::black);
    Panel2->setAccessibleName(QStringLiteral("Prawa krawędź wiersza"));

    // One dash for each character of a page line, in the editing area's font, so the ruler is as
    // wide as a full row of dashes there.
    Panel3 = new QLabel(QString(palvero::PageWidth, u'-'), client_);
    Panel3->setGeometry(8, 56, 249, 41);
    Panel3->setFont(EditingAreaFont());
    Panel3->setAlignment(Qt::AlignCenter);
    MakeWhiteLabel(Panel3);
    // The label's text is what a screen reader reads; the role word only describes it.
    Panel3->setAccessibleDescription(QStringLiteral("Linijka"));

    Panel4 = CreatePanel(client_, QRect(14, 100, 1, 385), Qt::black);
    Panel4->setAccessibleName(QStringLiteral("Lewa krawędź wiersza"));

    Panel5 = new QLabel(QStringLiteral("Strona tytułowa (nie będzie wyświetlana)"), client_);
    Panel5->setGeometry(272, 64, 281, 33);
    Panel5->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont captionFont = WindowFont();
    captionFont.setPixelSize(13);
    captionFont.setBold(true);
    Panel5->setFont(captionFont);
    MakeWhiteLabel(Panel5);
    // Starts from the palette MakeWhiteLabel has just set, so the white background stays and only
    // the text turns red.
    QPalette captionPalette = Panel5->palette();
    captionPalette.setColor(QPalette::WindowText, Qt::red);
    Panel5->setPalette(captionPalette);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusPanel = new QLabel(StatusBar1);
    StatusPanel->setFixedWidth(200);
    StatusPanel->setAccessibleDescription(QStringLiteral("Wiersz stanu"));
    StatusBar1->addWidget(StatusPanel);
    setStatusBar(StatusBar1);

    // Ticks come through the event loop, so starting the timer here does not call Timer1Timer
    // before this function returns.
    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] { RunHandler([this] { Timer1Timer(); }); });
    Timer1->start();

    // The window is not shown yet; Qt remembers the choice and gives Memo1 the focus once the
    // window becomes active.
    Memo1->setFocus();
}

void TForm1::CreateMenu() {
    // Returns the action so that the caller can keep it and add a shortcut. The menu owns it.
    auto addItem = [this](QMenu* menu, const QString& text, void (TForm1::*handler)()) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this,
                [this, handler] { RunHandler([&] { (this->*handler)(); }); });
        return action;
    };
    Plik1 = menuBar()->addMenu(QStringLiteral("&Plik"));
    Nowy1 = Plik1->addMenu(QStringLiteral("&Nowy"));
    Tekst1 = addItem(Nowy1, QStringLiteral("&Tekst"), &TForm1::Tekst1Click);
    Zestaw1 = addItem(Nowy1, QStringLiteral("&Zestaw"), &TForm1::Zestaw1Click);
    Otwrz1 = addItem(Plik1, QStringLiteral("&Otwórz"), &TForm1::Otwrz1Click);
    Otwrz1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Zapisz1 = addItem(Plik1, QStringLiteral("&Zapisz"), &TForm1::Zapisz1Click);
    Zapisz1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Wyjd1 = addItem(Plik1, QStringLiteral("&Wyjdź"), &TForm1::Wyjd1Click);
    Pomoc1 = menuBar()->addMenu(QStringLiteral("P&omoc"));
    Oprogramie1 = addItem(Pomoc1, QStringLiteral("&O programie..."), &TForm1::Oprogramie1Click);
}

void TForm1::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the sizes are worked out for a height of 768.
    const int screenHeight = screen ? screen->geometry().height() : 768;
    // The window is 80 pixels shorter than the screen. Its client area is
    // what lies below the menu bar; the window manager's frame is its own.
    const int windowHeight = screenHeight - 80;
    // The menu bar has not been laid out yet, so its size hint stands in for its height.
    const int clientHeight = windowHeight - menuBar()->sizeHint().height();
    // On a screen 1080 high with a menu bar of 22, the window is 1000, the client area 978 and
    // Memo1 843. Memo1 then ends at 96 + 843 = 939, and Panel1 at 64 + 895 = 959, just where the
    // status bar begins.
    const int memoHeight = clientHeight - 135;
    Memo1->resize(Memo1->width(), memoHeight);
    Panel1->resize(Panel1->width(), clientHeight - kStatusBarHeight - 40 - 24);
    Panel2->resize(1, memoHeight);
    Panel4->resize(1, memoHeight);
    resize(kDesignedWidth, windowHeight);
    // Later windows lie above earlier ones.
    Panel1->raise();
    // Panel1 covers Memo1's whole rectangle, so it must stay below it. The guide lines run inside
    // or beside Memo1 and come after it, or Memo1 would hide the right one.
    Memo1->raise();
    Panel2->raise();
    Panel3->raise();
    Panel4->raise();
    Panel5->raise();
}

// Uses the menu bar's real height, so the result holds only once the window has been laid out. The
// status bar is included.
int TForm1::ClientHeight() const {
    return height() - menuBar()->height();
}

int TForm1::LastPageIndex() {
    return palvero::LastPageIndex(*area_);
}

// Besides returning the page, it rewrites the caption in Panel5, so a call made only for the
// number changes the window too.
int TForm1::CaretPage() {
    const int page = palvero::CaretPageIndex(*area_);
    Panel5->setText(QString::fromUtf8(palvero::PageCaptionText(page)));
    return page;
}

int TForm1::CaretColumn() {
    return palvero::CaretColumn(*area_);
}

// Calling CaretPage also brings the page caption up to date, so the caption and the status line
// show the same page.
void TForm1::UpdateStatusLine() {
    const int column = CaretColumn();
    const int last = LastPageIndex();
    const int page = CaretPage();
    StatusPanel->setText(QString::fromUtf8(
        palvero::StatusLineText(page, last, column, CurrentFileName.toStdString())));
}

// Arrow keys and clicks move the caret without changing the text, so the status line is refreshed
// on release and not on edits alone.
void TForm1::Memo1KeyUp() {
    UpdateStatusLine();
}
void TForm1::Memo1MouseUp() {
    UpdateStatusLine();
}

void TForm1::Tekst1Click() {
    ShowSecondaryWindow(NewDocumentForm);
}
void TForm1::SpeedButton3Click() {
    ShowSecondaryWindow(NewDocumentForm);
}
void TForm1::Zestaw1Click() {
    ShowSecondaryWindow(Form4);
}
void TForm1::Oprogramie1Click() {
    ShowSecondaryWindow(AboutBox);
}
void TForm1::Otwrz1Click() {
    OpenText();
}
void TForm1::SpeedButton2Click() {
    OpenText();
}
void TForm1::Zapisz1Click() {
    SaveText();
}
void TForm1::SpeedButton1Click() {
    SaveText();
}
void TForm1::SpeedButton4Click() {
    ClearText();
}
void TForm1::SpeedButton5Click() {
    RepairFormatting();
}
// Closing asks first when the text is unsaved (closeEvent).
void TForm1::Wyjd1Click() {
    close();
}
