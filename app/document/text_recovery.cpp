// The texts that programs which ended left behind, offered at start, and
// the copy of this program's own text, which follows the document.
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <algorithm>

#include "dialogs.h"
#include "file_names.h"
#include "page_document.h"
#include "pages/page_layout.h"
#include "recovery/recovery_folder.h"
#include "recovery_copy.h"
#include "window_editing_area.h"

namespace {

QString OfferText(const palvero::AbandonedCopy& copy) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(copy.written.time_since_epoch());
    const QDateTime written = QDateTime::fromSecsSinceEpoch(seconds.count());
    return QStringLiteral("Znaleziono tekst, który nie został zapisany: %1, %2. Przywrócić go?")
        .arg(ShownFileName(copy.name), written.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

QString UnreadableText(const QStringList& paths) {
    return QStringLiteral("Nie można odczytać kopii niezapisanego tekstu:\n%1")
        .arg(paths.join(u'\n'));
}

}  // namespace

void PageDocument::StartRecoveryCopy() {
    // Without a usable folder, or where this process cannot be named, the
    // program works as it did before copies; the start says so
    // (OfferRecoveredText).
    palvero::TrustedFolder folder = palvero::OpenRecoveryFolder();
    const std::optional<palvero::RecoveryOwner> owner = palvero::ThisProcess();
    if (!folder.ok() || !owner) return;
    recovery_ =
        std::make_unique<RecoveryCopy>(std::move(folder), palvero::FallbackRecoveryFolderPath(),
                                       palvero::OpenFallbackRecoveryFolder, *owner, *this);
    connect(recovery_.get(), &RecoveryCopy::copyMoved, this, &PageDocument::TellCopyMoved);
}

void PageDocument::TellCopyMoved(palvero::CopyPlace place) {
    // Back in the first folder is what the operator expects: nothing to say.
    if (place == palvero::CopyPlace::First) return;
    const QString first = ShownFileName(recovery_->FirstFolder());
    const QString fallback = ShownFileName(recovery_->FallbackFolder());
    if (place == palvero::CopyPlace::Fallback) {
        Dialogs().ShowError(window_, QStringLiteral("Nie można zapisać kopii niezapisanego tekstu "
                                                    "w folderze:\n%1\nKopia jest teraz "
                                                    "przechowywana w folderze:\n%2")
                                         .arg(first, fallback));
        return;
    }
    Dialogs().ShowError(window_, QStringLiteral("Nie można zapisać kopii niezapisanego tekstu w "
                                                "folderach:\n%1\n%2\nKopia tekstu nie jest "
                                                "przechowywana.")
                                     .arg(first, fallback));
}

bool PageDocument::KeepRecoveryCopy() {
    return !recovery_ || recovery_->FlushBounded();
}

bool PageDocument::RestoreText(const std::string& path) {
    palvero::RecoveredText text = palvero::ReadRecoveryCopy(path);
    if (!text.ok()) {
        Dialogs().ShowError(window_, UnreadableText({ShownFileName(path)}));
        return false;
    }
    if (recovery_) recovery_->Discard();
    // A name with a folder is an opened file's, which saving offers again.
    openedFile_ = text.name.find('/') != std::string::npos ? text.name : std::string();
    // Saving over that file asks, as for an opened text, when another
    // program changed it since.
    if (!openedFile_.empty() && text.file) knownFiles_[openedFile_] = *text.file;
    SetCurrentFileName(ShownFileName(text.name));
    // The copy of this program starts from the whole restored text; the
    // widget's undo history starts there too.
    area_->SetAllLines(std::move(text.lines));
    palvero::NoteLaidOutLines(*area_);
    area_->SetSelStart(area_->Store().TextLength());
    lastCaretPage_ = CaretPage();
    // Unsaved: no text on the disk is known to match it.
    RecordSavedText(palvero::TextFingerprint{});
    // The old copy goes only once this program's own is on the disk.
    if (KeepRecoveryCopy()) palvero::RemoveRecoveryCopy(path);
    emit caretMoved(lastCaretPage_);
    return true;
}

bool PageDocument::OfferRecoveredText() {
    const palvero::TrustedFolder folder = palvero::OpenRecoveryFolder();
    palvero::RecoveryCopies found;
    if (folder.ok()) {
        found = palvero::ListAbandonedCopies(folder.path);
    } else {
        Dialogs().ShowError(
            window_,
            QStringLiteral("Nie można przechowywać kopii niezapisanego tekstu w folderze:\n%1")
                .arg(ShownFileName(folder.path)));
    }
    // Copies kept in the second folder while the first could not be written.
    // It is only looked into here, never made; one that is not to be trusted
    // offers nothing.
    const std::string fallbackFolder = palvero::FallbackRecoveryFolderPath();
    palvero::RecoveryCopies fallback = palvero::ListAbandonedCopies(fallbackFolder);
    for (palvero::AbandonedCopy& copy : fallback.copies) found.copies.push_back(std::move(copy));
    for (std::string& path : fallback.unreadable) found.unreadable.push_back(std::move(path));
    std::stable_sort(found.copies.begin(), found.copies.end(),
                     [](const palvero::AbandonedCopy& a, const palvero::AbandonedCopy& b) {
                         return a.written > b.written;
                     });
    if (!found.unreadable.empty()) {
        QStringList paths;
        for (const std::string& path : found.unreadable) paths << ShownFileName(path);
        Dialogs().ShowError(window_, UnreadableText(paths));
    }
    const std::string fallbackPrefix = fallbackFolder + '/';
    for (const palvero::AbandonedCopy& copy : found.copies) {
        if (copy.path.starts_with(fallbackPrefix)) {
            Dialogs().ShowMessage(
                window_,
                QStringLiteral("Kopia niezapisanego tekstu była przechowywana w folderze:\n%1")
                    .arg(ShownFileName(fallbackFolder)));
        }
        switch (Dialogs().AskYesNoCancel(window_, OfferText(copy))) {
            case YesNoCancel::Yes:
                // One text at a time: the others wait for the next start.
                if (RestoreText(copy.path)) return true;
                break;
            case YesNoCancel::No:
                if (Dialogs().AskYesNo(window_, QStringLiteral("Palvero"),
                                       QStringLiteral("Tekst zostanie usunięty na zawsze. Usunąć?"),
                                       /*yesIsDefault=*/false)) {
                    palvero::RemoveRecoveryCopy(copy.path);
                }
                break;
            case YesNoCancel::Cancel:
                // Anuluj leaves them all for the next start.
                return false;
        }
    }
    return false;
}
