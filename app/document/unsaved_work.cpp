// The question before the operator's unsaved work is left: "Wyjdź", the
// close box, Alt+F4, the end of the desktop session, "Otwórz" and a dropped
// file all come here first.
#include "dialogs.h"
#include "page_document.h"
#include "window_editing_area.h"

namespace {

palvero::TextFingerprint CurrentText(const WindowEditingArea& area) {
    return palvero::FingerprintOf(area.Store());
}

}  // namespace

bool PageDocument::TextIsUnsaved() const {
    // While no text is open the area is kept empty: nothing to lose.
    if (!IsTextOpen()) return false;
    // Compared as text, not counted as edits: typing something and deleting
    // it again leaves the text saved.
    return CurrentText(*area_) != savedText_;
}

void PageDocument::RecordSavedText() {
    RecordSavedText(CurrentText(*area_));
}

void PageDocument::RecordSavedText(const palvero::TextFingerprint& saved) {
    savedText_ = saved;
    leaveAgreedFor_.reset();
}

bool PageDocument::MayLeaveText() {
    if (!TextIsUnsaved()) {
        // Typed and deleted again: nothing the copy holds is lost.
        emit textGivenUp();
        return true;
    }
    if (leaveAgreedFor_ && *leaveAgreedFor_ == CurrentText(*area_)) return true;
    switch (Dialogs().AskToSaveUnsavedWork(window_)) {
        case UnsavedWorkAnswer::Save:
            // Leave only once the file is written: a cancelled save dialog
            // or a failed save keeps the text here.
            return SaveText();
        case UnsavedWorkAnswer::Discard:
            emit textGivenUp();
            return true;
        case UnsavedWorkAnswer::Cancel:
            break;
    }
    return false;
}

bool PageDocument::MayEndSession(bool interactionAllowed) {
    // Without leave to ask, the session ends the program as it always did,
    // and the unsaved text waits in its copy for the next start.
    if (!interactionAllowed) KeepRecoveryCopy();
    const bool mayEnd = !interactionAllowed || MayLeaveText();
    // The session manager quits the program next, which closes the window:
    // it must not ask the same question again, nor ask at all when asking
    // is not allowed.
    if (mayEnd) leaveAgreedFor_ = CurrentText(*area_);
    return mayEnd;
}
