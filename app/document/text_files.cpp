// Saving and opening page text files. The file format, the header import and
// the file calls live in the core; here are the dialogs, and the failures the
// core gives back told in words.
#include <QFile>

#include "dialogs.h"
#include "encoding/utf8_conversion.h"
#include "error_display.h"
#include "file_errors.h"
#include "file_names.h"
#include "files/file_replace.h"
#include "files/regular_file_reader.h"
#include "formats/page_text_file.h"
#include "formats/text_file_loader.h"
#include "long_work.h"
#include "page_document.h"
#include "pages/page_header_import.h"
#include "pages/page_layout.h"
#include "text/memory_editing_area.h"
#include "text/text_fingerprint.h"
#include "window_editing_area.h"

namespace {

const QString kLostTextQuestion =
    QStringLiteral("Tekst w wierszach separatorów nie zostanie zapisany. Zapisać mimo to?");
const QString kChangedOnDiskQuestion =
    QStringLiteral("Plik został zmieniony przez inny program. Zapisać mimo to?");
const QString kUtf8Question =
    QStringLiteral("Plik jest zapisany w kodowaniu UTF-8. Przekształcić go do Windows-1250?");

}  // namespace

bool PageDocument::SaveText() {
    // Offer the bare name: an opened text's folder is not offered again.
    const QString proposed = currentFileName_.mid(currentFileName_.lastIndexOf(u'/') + 1);
    const QString chosen = Dialogs().GetSaveFileName(window_, proposed);
    if (chosen.isEmpty()) return false;
    const std::string target = TargetBytes(chosen);
    // The file has no room for text at a separator position; say so before
    // it is lost rather than dropping it silently.
    if (palvero::SeparatorPositionsHoldText(*area_) &&
        !Dialogs().AskYesNo(window_, QStringLiteral("Palvero"), kLostTextQuestion,
                            /*yesIsDefault=*/false)) {
        return false;
    }
    // Another program's save since ours or since the open would be lost
    // without a word.
    if (ChangedOnDisk(target) &&
        !Dialogs().AskYesNo(window_, QStringLiteral("Palvero"), kChangedOnDiskQuestion,
                            /*yesIsDefault=*/false)) {
        return false;
    }
    // The text's fingerprint is worked out in the pass that writes the file.
    palvero::TextFingerprint saved;
    const auto pages = [this, &saved](const auto& put) {
        return palvero::WritePageTextFile(area_->Store(), put, &saved);
    };
    std::optional<LongWork> writing(std::in_place, *this);
    const palvero::ReplaceOutcome outcome = palvero::ReplaceFileContents(target, pages, &backups_);
    writing.reset();
    if (!outcome.ok()) {
        ShowMessage(ReplaceFailureMessage(outcome.failure));
        if (outcome.failure == palvero::ReplaceFailure::RestoreFailed) {
            ShowMessage(RestoreFailedMessage(ShownFileName(outcome.keptCopy)));
        }
        if (const auto now = palvero::IdentityOfFile(target)) {
            TellLeftBackupsOf(*now, outcome.keptCopy);
        }
        return false;
    }
    knownFiles_[target] = outcome.written;
    RecordSavedText(saved);
    ShowMessage(QStringLiteral("Plik został zapisany we wskazanej lokalizacji."));
    TellLeftBackupsOf(outcome.written);
    emit textSaved(chosen);
    return true;
}

void PageDocument::OpenText() {
    // Asked before the dialog; the text is replaced only by an open that succeeds.
    if (!MayLeaveText()) return;
    const QString path = Dialogs().GetOpenFileName(window_);
    if (path.isEmpty()) return;
    OpenTextFile(path);
}

void PageDocument::OpenDroppedFile(const QString& path) {
    if (MayLeaveText()) OpenTextFile(path);
}

bool PageDocument::OpenTextFile(const QString& path) {
    return OpenTextFileAt(FileNameBytes(path));
}

bool PageDocument::OpenTextFileAt(const std::string& path) {
    // Read and split before touching anything, so that a file that cannot be
    // read, or is too large, leaves the open text as it was.
    std::optional<LongWork> reading(std::in_place, *this);
    palvero::ReadOutcome file = palvero::ReadTextFile(path);
    const QString shownPath = ShownFileName(path);
    if (!file.ok()) {
        reading.reset();
        // With the error icon the open failure always had; a failed save is a
        // plain message, as it always was.
        Dialogs().ShowError(window_, ReadFailureMessage(file.failure, shownPath));
        return false;
    }
    // A file in UTF-8 would be shown garbled; Nie takes its bytes as they are.
    std::size_t replaced = 0;
    if (palvero::IsUtf8BeyondAscii(file.bytes)) {
        reading.reset();
        if (Dialogs().AskYesNo(window_, QStringLiteral("Palvero"), kUtf8Question,
                               /*yesIsDefault=*/true)) {
            palvero::Windows1250Conversion converted = palvero::Utf8ToWindows1250(file.bytes);
            file.bytes = std::move(converted.bytes);
            replaced = converted.replaced;
        }
        reading.emplace(*this);
    }
    palvero::MemoryEditingArea text;
    text.SetAllLines(palvero::SplitLoadedText(file.bytes));
    // The bytes are in the lines now; the peak of a long open is lower
    // without them.
    std::string().swap(file.bytes);
    palvero::ImportOpenedPageText(text);
    // The widget takes the whole result in one edit: loading it and then
    // editing it line by line would lay a long text out many times.
    const int caret = text.SelStart();
    // A whole new text is nothing for the recovery copy to follow: the copy
    // is given up once it is in.
    area_->SetObserver(nullptr);
    area_->SetAllLines(text.AllLinesBlock());
    palvero::NoteLaidOutLines(*area_);
    area_->SetSelStart(caret);
    SetCurrentFileName(shownPath);
    openedFile_ = path;
    knownFiles_[path] = file.identity;
    RecordSavedText();
    emit textOpened();
    reading.reset();
    if (replaced > 0) {
        ShowMessage(QStringLiteral("Zamieniono na \"?\" znaki, których nie ma w kodowaniu "
                                   "Windows-1250: %1.")
                        .arg(replaced));
    }
    // The text just shown may be half old, half new.
    TellLeftBackupsOf(file.identity);
    return true;
}

void PageDocument::TellLeftBackups() {
    for (const palvero::LeftBackup& left : backups_.Left()) {
        ShowMessage(LeftBackupMessage(ShownFileName(left.file), ShownFileName(left.backup)));
    }
}

void PageDocument::TellLeftBackupsOf(const palvero::FileIdentity& file, const std::string& except) {
    for (const palvero::LeftBackup& left : backups_.Left()) {
        if (left.fileDevice == file.device && left.fileInode == file.inode &&
            left.backup != except) {
            ShowMessage(LeftBackupMessage(ShownFileName(left.file), ShownFileName(left.backup)));
        }
    }
}

std::string PageDocument::TargetBytes(const QString& chosen) const {
    // The dialogs carry names as text: a name that is not valid UTF-8 comes
    // back with replacement characters. Chosen as offered, it is the opened
    // file's own name.
    const std::string bytes = FileNameBytes(chosen);
    if (!openedFile_.empty() && FileNameBytes(ShownFileName(openedFile_)) == bytes) {
        return openedFile_;
    }
    return bytes;
}

bool PageDocument::ChangedOnDisk(const std::string& target) const {
    const auto known = knownFiles_.find(target);
    if (known == knownFiles_.end()) return false;
    // A file gone since is no other program's work to lose.
    const std::optional<palvero::FileIdentity> now = palvero::IdentityOfFile(target);
    return now && *now != known->second;
}
