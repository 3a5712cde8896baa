#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "file_identity.h"
#include "text_fingerprint.h"

class Memo;
class MemoEditingArea;
class QAction;
class QCloseEvent;
class QSessionManager;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolButton;

// The main window: tool buttons, menu, the white page area with the editing
// area, ruler, guide lines and page caption, and the status line. Its
// handlers stay thin: the page logic and the file formats live in the core.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    MemoEditingArea& Area() { return *area_; }
    // The height of the area below the menu bar.
    int ClientHeight() const;

    // The name of the open text; empty while no text is open.
    QString CurrentFileName;
    // The caret page at the end of the last accepted key press.
    int LastCaretPage = 0;
    // True while RepairFormatting runs.
    bool RepairInProgress = false;

    // Page geometry and the status line.
    int LastPageIndex();
    int CaretPage();
    int CaretColumn();
    void UpdateStatusLine();

    // Page editor.
    void LayoutPages();
    void RepairFormatting();
    void ClearText();

    // Text documents. SaveText tells whether it wrote the file.
    bool SaveText();
    void OpenText();
    // Opens the file as "Otwórz" does once its dialog has given the name.
    void OpenTextFile(const QString& path);
    // The same for a name given as bytes, which need not be valid UTF-8.
    void OpenTextFileAt(const std::string& path);
    void ImportPageHeaders();

    // Handlers.
    void FormCreate();
    void Memo1KeyPress(QChar key, const std::function<void()>& applyKey);
    void Memo1KeyUp();
    void Memo1MouseUp();
    void Timer1Timer();
    void Tekst1Click();
    void Zestaw1Click();
    void Otwrz1Click();
    void Zapisz1Click();
    void Wyjd1Click();
    void Oprogramie1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();

    // Controls.
    QLabel* Label1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QFrame* Panel1 = nullptr;
    Memo* Memo1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Panel3 = nullptr;
    QFrame* Panel4 = nullptr;
    QLabel* Panel5 = nullptr;
    QTimer* Timer1 = nullptr;

    QMenu* Plik1 = nullptr;
    QMenu* Nowy1 = nullptr;
    QMenu* Pomoc1 = nullptr;
    QAction* Tekst1 = nullptr;
    QAction* Zestaw1 = nullptr;
    QAction* Otwrz1 = nullptr;
    QAction* Zapisz1 = nullptr;
    QAction* Wyjd1 = nullptr;
    QAction* Oprogramie1 = nullptr;

    // --- page editor (form1_page_editor.cpp): add its members below ---

    // --- text documents (form1_documents.cpp): add its members below ---

    // Unsaved work (unsaved_work.cpp). The text is unsaved while the editing
    // area differs from what it held at start, after the last open or after
    // the last save.
    bool TextIsUnsaved() const;
    void RecordSavedText();
    void RecordSavedText(const palvero::TextFingerprint& saved);
    // Asks before unsaved work is left (Tak saves first); true when the
    // program may go on to leave the text.
    bool MayLeaveText();
    // The desktop session is ending. Without leave to ask, the program ends
    // as it would have without a question. True unless the operator keeps
    // the text.
    bool MayEndSession(bool interactionAllowed);
    // Asks, once the drop has returned, and opens the dropped file.
    void OpenDroppedFile(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void CreateMenu();
    QToolButton* CreateSpeedButton(int left, const QString& hint, const QString& picture,
                                   void (TForm1::*handler)());

    void CommitData(QSessionManager& manager);
    // The bytes of the name the save dialog gave.
    std::string TargetBytes(const QString& chosen) const;
    // Whether the file at `target` was opened or saved here and has been
    // changed by another program since.
    bool ChangedOnDisk(const std::string& target) const;

    QWidget* client_ = nullptr;
    MemoEditingArea* area_ = nullptr;
    palvero::TextFingerprint savedText_;
    // The path of the opened text as bytes; empty for a new text.
    std::string openedFile_;
    // Every file opened or saved here, as it was on the disk right then.
    std::map<std::string, palvero::FileIdentity> knownFiles_;
    // Leaving this very text was already agreed while the session ended, so
    // closing the window afterwards does not ask again.
    std::optional<palvero::TextFingerprint> leaveAgreedFor_;
};
