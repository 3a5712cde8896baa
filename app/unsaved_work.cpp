// The question before the operator's unsaved work is left: "Wyjdź", the
// close box, Alt+F4, the end of the desktop session, "Otwórz" and a dropped
// file all come here first.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QSessionManager>

#include "dialogs.h"
#include "error_display.h"
#include "form1.h"
#include "memo_editing_area.h"

namespace {

palvero::TextFingerprint CurrentText(const MemoEditingArea& area) {
    return palvero::FingerprintOf(area.Mirror());
}

}  // namespace

bool TForm1::TextIsUnsaved() const {
    // While no text is open the timer keeps the area empty: nothing to lose.
    if (CurrentFileName.isEmpty()) return false;
    // Compared as text, not counted as edits: typing something and deleting
    // it again leaves the text saved.
    return CurrentText(*area_) != savedText_;
}

void TForm1::RecordSavedText() {
    RecordSavedText(CurrentText(*area_));
}

void TForm1::RecordSavedText(const palvero::TextFingerprint& saved) {
    savedText_ = saved;
    leaveAgreedFor_.reset();
}

bool TForm1::MayLeaveText() {
    if (!TextIsUnsaved()) return true;
    if (leaveAgreedFor_ && *leaveAgreedFor_ == CurrentText(*area_)) return true;
    switch (Dialogs().AskToSaveUnsavedWork(this)) {
        case UnsavedWorkAnswer::Save:
            // Leave only once the file is written: a cancelled save dialog
            // or a failed save keeps the text here.
            return SaveText();
        case UnsavedWorkAnswer::Discard:
            return true;
        case UnsavedWorkAnswer::Cancel:
            break;
    }
    return false;
}

bool TForm1::MayEndSession(bool interactionAllowed) {
    // Without leave to ask, the session ends the program as it always did.
    const bool mayEnd = !interactionAllowed || MayLeaveText();
    // The session manager quits the program next, which closes the window:
    // it must not ask the same question again, nor ask at all when asking
    // is not allowed.
    if (mayEnd) leaveAgreedFor_ = CurrentText(*area_);
    return mayEnd;
}

void TForm1::CommitData(QSessionManager& manager) {
    bool mayEnd = true;
    RunHandler([&] { mayEnd = MayEndSession(manager.allowsInteraction()); });
    if (!mayEnd) manager.cancel();
    manager.release();
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool leave = false;
    RunHandler([&] { leave = MayLeaveText(); });
    event->setAccepted(leave);
}

void TForm1::OpenDroppedFile(const QString& path) {
    if (MayLeaveText()) OpenTextFile(path);
}
