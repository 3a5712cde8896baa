#pragma once

// The open text, apart from any window: what the editing area holds, its
// name, what was last saved, and the operations on it (new, open, save, the
// question before unsaved work is left, the page editor's typing hook). The
// windows follow its signals and show what it says.
//
// The recovery copy of the text stands beside it (recovery_copy.h) and
// follows its edits and signals; the document only starts it, offers at
// start the texts of programs that ended, and has it written before a
// signal ends the program.

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "files/backup_records.h"
#include "files/file_identity.h"
#include "recovery/fallback_recovery_file.h"
#include "text/text_fingerprint.h"

class QWidget;
class RecoveryCopy;
class WindowEditingArea;

class PageDocument : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        QString currentFileName READ CurrentFileName WRITE SetCurrentFileName NOTIFY nameChanged)
public:
    // Holds its text in `area`, the window's editing area; its questions and
    // messages are asked over `window`. A child of `parent`, the editing
    // widget: it goes with it.
    PageDocument(std::unique_ptr<WindowEditingArea> area, QWidget* window, QObject* parent);
    ~PageDocument() override;

    WindowEditingArea& Area() { return *area_; }
    const WindowEditingArea& Area() const { return *area_; }

    // The name of the open text; empty while no text is open.
    const QString& CurrentFileName() const { return currentFileName_; }
    void SetCurrentFileName(const QString& name);
    bool IsTextOpen() const { return !currentFileName_.isEmpty(); }

    // Page geometry of the caret and the text.
    int LastPageIndex() const;
    int CaretPage() const;
    int CaretColumn() const;
    // "Strona 1/2, kolumna: 5 (00012.txt)" for the status line.
    QString StatusLine() const;

    // The caret page at the end of the last accepted key press.
    int LastCaretPage() const { return lastCaretPage_; }
    void SetLastCaretPage(int page) { lastCaretPage_ = page; }
    // True while RepairFormatting runs.
    bool RepairInProgress() const { return repairInProgress_; }

    // The typing hook: runs before every key that yields a character (Enter
    // and Backspace too); `applyKey` applies the key where this leaves the
    // caret, as one undo step with the layout changes.
    void TypeKey(const std::function<void()>& applyKey);

    // Page editor.
    void LayoutPages();
    void RepairFormatting();
    void ClearText();

    // "Nowy tekst" with the number as typed: names the text after it and adds
    // its first line behind whatever the area holds.
    void NewText(const QString& typedNumber);
    // "Zapisz": tells whether it wrote the file.
    bool SaveText();
    // "Otwórz": asks before unsaved work is left, then shows the open dialog.
    void OpenText();
    // Opens the file as "Otwórz" does once its dialog has given the name;
    // tells whether it did.
    bool OpenTextFile(const QString& path);
    // The same for a name given as bytes, which need not be valid UTF-8.
    bool OpenTextFileAt(const std::string& path);
    // A dropped file: asks before unsaved work is left, then opens it.
    void OpenDroppedFile(const QString& path);

    // Finding and going to a page move the caret and the selection only:
    // no edit, no undo step.
    enum class FindStep {
        FromSelectionStart,  // the sought text changed: the match stays while it fits
        Next,                // forward from the end of the selection
        Previous,            // backward from its start
    };
    enum class FindOutcome { Found, FoundFromTheStart, FoundFromTheEnd, NotFound };
    // Selects the match of `pattern` (letter case ignored, a space matching
    // a line break too) and scrolls it into view; NotFound leaves the caret.
    FindOutcome Find(const QString& pattern, FindStep step);
    // The highest page "Przejdź do strony" offers: the last page, 0 for an
    // empty text.
    int LastPageToGoTo() const;
    // The caret to the start of the page's first line, that line at the top
    // of the view.
    void GoToPage(int page);

    // Unsaved work. The text is unsaved while the editing area differs from
    // what it held at start, after the last open or after the last save.
    bool TextIsUnsaved() const;
    // Asks before unsaved work is left (Tak saves first); true when the
    // program may go on to leave the text.
    bool MayLeaveText();
    // The desktop session is ending. Without leave to ask, the program ends
    // as it would have without a question. True unless the operator keeps
    // the text.
    bool MayEndSession(bool interactionAllowed);

    // Backups of old bytes that saves by copying left beside their files (a
    // save killed midway): at start, every one is told of, with where it is.
    void TellLeftBackups();

    // The recovery copy of unsaved work. At start: offers, newest first, the
    // texts that programs which ended left unsaved; true when one was put in
    // the area.
    bool OfferRecoveredText();
    // The program ends without asking (a signal): the copy is written now and
    // kept. True when it reached the disk, or there is nothing to keep.
    bool KeepRecoveryCopy();
    // Whether the text is the file at `path` (bytes), opened or restored.
    bool IsOpenedFile(const std::string& path) const { return openedFile_ == path; }
    // The opened file's path as bytes; empty for a new text.
    const std::string& OpenedFile() const { return openedFile_; }
    // The file at `path` (bytes) as it was when it was last opened or saved
    // here; nothing for a file this program has not met.
    std::optional<palvero::FileIdentity> KnownFile(const std::string& path) const {
        const auto known = knownFiles_.find(path);
        if (known == knownFiles_.end()) return std::nullopt;
        return known->second;
    }
    // The copy of this program, or nullptr where the folder refused it.
    RecoveryCopy* Recovery() { return recovery_.get(); }

signals:
    // The open text's name changed (a new text, an open).
    void nameChanged(const QString& name);
    // The typing hook found the caret on `page` (before the key goes in).
    void caretMoved(int page);
    // A file replaced the text (opened, or opened from a drop).
    void textOpened();
    // The text was written to a file.
    void textSaved(const QString& path);
    // The operator gave the unsaved text up, or it was saved already: the
    // program may leave it.
    void textGivenUp();
    // Work that may take a while (reading, writing) begins and ends; no
    // event is handled in between.
    void longWorkStarted();
    void longWorkEnded();

private:
    void StartRecoveryCopy();
    // The copy could not be written where it was: said once, with where it
    // is kept now, if anywhere.
    void TellCopyMoved(palvero::CopyPlace place);
    // Tells of the backups left of the file `file` is (any of its names),
    // but the one at `except`.
    void TellLeftBackupsOf(const palvero::FileIdentity& file, const std::string& except = {});
    // Replaces the text with the one a copy holds; false, with the reason
    // shown, when it cannot be read.
    bool RestoreText(const std::string& path);

    void RecordSavedText();
    void RecordSavedText(const palvero::TextFingerprint& saved);
    // While no text is open the area stays empty: the operator's edits are
    // taken away again once they are in.
    void EmptyWhileNoTextIsOpen();
    // The bytes of the name the save dialog gave.
    std::string TargetBytes(const QString& chosen) const;
    // Whether the file at `target` was opened or saved here and has been
    // changed by another program since.
    bool ChangedOnDisk(const std::string& target) const;

    QWidget* window_;
    // Declared first, so that it goes last: the recovery copy follows it.
    std::unique_ptr<WindowEditingArea> area_;
    QString currentFileName_;
    int lastCaretPage_ = 0;
    bool repairInProgress_ = false;
    bool emptyingQueued_ = false;
    palvero::TextFingerprint savedText_;
    // The path of the opened text as bytes; empty for a new text.
    std::string openedFile_;
    // Every file opened or saved here, as it was on the disk right then.
    std::map<std::string, palvero::FileIdentity> knownFiles_;
    // Leaving this very text was already agreed while the session ended, so
    // closing the window afterwards does not ask again.
    std::optional<palvero::TextFingerprint> leaveAgreedFor_;
    // Where saves by copying note their backups until they are removed.
    palvero::BackupRecords backups_{palvero::BackupRecordsFolderPath()};
    // None where the recovery folder cannot be used.
    std::unique_ptr<RecoveryCopy> recovery_;
};
