// Saving and opening page text files from the main window. The file format
// and the header import live in the core; here are the dialogs and messages.
#include <QFile>

#include "dialogs.h"
#include "error.h"
#include "form1.h"
#include "memo_editing_area.h"
#include "memory_editing_area.h"
#include "page_file_saver.h"
#include "page_header_import.h"
#include "page_layout.h"
#include "page_text_file.h"
#include "text_file_loader.h"
#include "text_fingerprint.h"

namespace {

const QString kLostTextQuestion =
    QStringLiteral("Tekst w wierszach separatorów nie zostanie zapisany. Zapisać mimo to?");

}  // namespace

bool TForm1::SaveText() {
    // Offer the bare name: an opened text's folder is not offered again.
    const QString proposed = CurrentFileName.mid(CurrentFileName.lastIndexOf(u'/') + 1);
    const QString target = Dialogs().GetSaveFileName(this, proposed);
    if (target.isEmpty()) return false;
    // The file has no room for text at a separator position; say so before
    // it is lost rather than dropping it silently.
    if (palvero::SeparatorPositionsHoldText(*area_) &&
        !Dialogs().AskYesNo(this, QStringLiteral("Palvero"), kLostTextQuestion,
                            /*yesIsDefault=*/false)) {
        return false;
    }
    // The text's fingerprint is worked out in the pass that writes the file.
    palvero::TextFingerprint saved;
    const auto pages = [this, &saved](const auto& put) {
        return palvero::WritePageTextFile(area_->Mirror(), put, &saved);
    };
    if (!ReplaceFileContents(target, pages)) {
        ShowMessage(QStringLiteral("Wystapił błąd zapisu."));
        return false;
    }
    RecordSavedText(saved);
    ShowMessage(QStringLiteral("Plik został zapisany we wskazanej lokalizacji."));
    return true;
}

void TForm1::OpenText() {
    // Asked before the dialog; the text is replaced only by an open that succeeds.
    if (!MayLeaveText()) return;
    const QString path = Dialogs().GetOpenFileName(this);
    if (path.isEmpty()) return;
    OpenTextFile(path);
}

void TForm1::OpenTextFile(const QString& path) {
    // Read and split before touching anything, so that a file that cannot be
    // read, or is too large, leaves the open text as it was.
    palvero::MemoryEditingArea text;
    text.SetAllLines(
        palvero::SplitLoadedText(palvero::ReadWholeFile(QFile::encodeName(path).toStdString())));
    palvero::ImportPageHeaders(text);
    // Only once: a second empty line that moves up stays.
    if (text.Count() > 0 && text.Strings(0).empty()) text.Delete(0);
    // The widget takes the whole result in one edit: loading it and then
    // editing it line by line would lay a long text out many times.
    const int caret = text.SelStart();
    area_->SetAllLines(text.AllLinesBlock());
    palvero::NoteLaidOutLines(*area_);
    area_->SetSelStart(caret);
    CurrentFileName = path;
    RecordSavedText();
}

void TForm1::ImportPageHeaders() {
    palvero::ImportPageHeaders(*area_);
}
