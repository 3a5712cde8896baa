// Saving and opening page text files. The file format and the header import
// live in the core; here are the dialogs, and the failures told in words.
#include <QFile>
#include <string_view>
#include <variant>

#include "dialogs.h"
#include "error.h"
#include "file_failures.h"
#include "memory_editing_area.h"
#include "page_document.h"
#include "page_file_saver.h"
#include "page_header_import.h"
#include "page_layout.h"
#include "page_text_file.h"
#include "text_file_loader.h"
#include "text_fingerprint.h"
#include "widget_editing_area.h"

namespace {

const QString kLostTextQuestion =
    QStringLiteral("Tekst w wierszach separatorów nie zostanie zapisany. Zapisać mimo to?");

// The file's lines, or why there are none. The reader tells its reason only
// in the text of what it throws; this is the one place that reads it back.
std::variant<palvero::LineBlock, FileFailure> ReadLines(const QString& path) {
    try {
        return palvero::SplitLoadedText(
            palvero::ReadWholeFile(QFile::encodeName(path).toStdString()));
    } catch (const palvero::Error& error) {
        return std::string_view(error.what()) == "Text exceeds memo capacity"
                   ? FileFailure::TooLarge
                   : FileFailure::CannotRead;
    }
}

}  // namespace

bool PageDocument::SaveText() {
    // Offer the bare name: an opened text's folder is not offered again.
    const QString proposed = currentFileName_.mid(currentFileName_.lastIndexOf(u'/') + 1);
    const QString target = Dialogs().GetSaveFileName(window_, proposed);
    if (target.isEmpty()) return false;
    // The file has no room for text at a separator position; say so before
    // it is lost rather than dropping it silently.
    if (palvero::SeparatorPositionsHoldText(*area_) &&
        !Dialogs().AskYesNo(window_, QStringLiteral("Palvero"), kLostTextQuestion,
                            /*yesIsDefault=*/false)) {
        return false;
    }
    // The text's fingerprint is worked out in the pass that writes the file.
    palvero::TextFingerprint saved;
    const auto pages = [this, &saved](const auto& put) {
        return palvero::WritePageTextFile(area_->Mirror(), put, &saved);
    };
    if (!ReplaceFileContents(target, pages)) {
        ReportFileFailure(FileFailure::CannotReplace, target);
        return false;
    }
    RecordSavedText(saved);
    ShowMessage(QStringLiteral("Plik został zapisany we wskazanej lokalizacji."));
    emit textSaved(target);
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
    // Read and split before touching anything, so that a file that cannot be
    // read, or is too large, leaves the open text as it was.
    auto read = ReadLines(path);
    if (const FileFailure* failure = std::get_if<FileFailure>(&read)) {
        // Named as the reader names it: in the system's encoding.
        ReportFileFailure(*failure, QString::fromUtf8(QFile::encodeName(path)));
        return false;
    }
    palvero::MemoryEditingArea text;
    text.SetAllLines(std::move(std::get<palvero::LineBlock>(read)));
    palvero::ImportOpenedPageText(text);
    // The widget takes the whole result in one edit: loading it and then
    // editing it line by line would lay a long text out many times.
    const int caret = text.SelStart();
    area_->SetAllLines(text.AllLinesBlock());
    palvero::NoteLaidOutLines(*area_);
    area_->SetSelStart(caret);
    SetCurrentFileName(path);
    RecordSavedText();
    emit textOpened();
    return true;
}
