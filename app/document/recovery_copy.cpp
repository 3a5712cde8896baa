#include "recovery_copy.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdlib>

#include "file_names.h"
#include "page_document.h"
#include "recovery/recovery_folder.h"
#include "window_editing_area.h"

namespace {

// The copy of the running program, for the exit hook.
RecoveryCopy* live = nullptr;

// Qt's X11 connection ends the process with exit() when the X server goes
// away, past every event loop and destructor of ours: the hook writes what
// the timer had not handed over yet. Only the user-interface thread may take
// the journal's edits; from any other the writer finishes what it has.
void FlushAtExit() {
    if (live == nullptr) return;
    if (QCoreApplication::instance() != nullptr &&
        QThread::currentThread() != QCoreApplication::instance()->thread()) {
        return;
    }
    live->FlushBounded();
}

}  // namespace

RecoveryCopy::RecoveryCopy(palvero::TrustedFolder folder, const std::string& fallbackPath,
                           std::function<palvero::TrustedFolder()> openFallback,
                           const palvero::RecoveryOwner& owner, PageDocument& document)
    : document_(document),
      firstFolder_(folder.path),
      fallbackFolder_(fallbackPath),
      relay_(std::make_shared<Relay>()),
      journal_(owner) {
    relay_->copy = this;
    // Reported on the writer's thread: handed to this one as an event.
    auto moved = [relay = relay_](palvero::CopyPlace place) {
        const std::lock_guard lock(relay->mutex);
        if (relay->copy == nullptr) return;
        QMetaObject::invokeMethod(
            relay->copy, [copy = relay->copy, place] { emit copy->copyMoved(place); },
            Qt::QueuedConnection);
    };
    writer_ =
        std::make_unique<palvero::RecoveryWriter>(std::make_unique<palvero::FallbackRecoveryFile>(
            std::move(folder), std::move(openFallback), palvero::NewRecoveryCopyName(owner),
            std::move(moved)));
    handOver_.setSingleShot(true);
    handOver_.setInterval(kHandOverMs);
    connect(&handOver_, &QTimer::timeout, this, &RecoveryCopy::HandOverNow);
    connect(&document, &PageDocument::nameChanged, this, &RecoveryCopy::NoteName);
    connect(&document, &PageDocument::textOpened, this, &RecoveryCopy::StartAnew);
    connect(&document, &PageDocument::textSaved, this, &RecoveryCopy::StartAnew);
    connect(&document, &PageDocument::textGivenUp, this, &RecoveryCopy::StartAnew);
    static const bool hooked = std::atexit(FlushAtExit) == 0;
    (void)hooked;
    live = this;
    document_.Area().SetObserver(this);
    NoteName();
}

RecoveryCopy::~RecoveryCopy() {
    {
        // Moves from now on are no one's to tell.
        const std::lock_guard lock(relay_->mutex);
        relay_->copy = nullptr;
    }
    if (live == this) live = nullptr;
    // The area outlives the copy by a moment: it must not report to a copy
    // that is gone.
    document_.Area().SetObserver(nullptr);
    // A writer that does not come back is left to the end of the process
    // rather than waited for.
    if (!FlushBounded() && !writer_->Done()) static_cast<void>(writer_.release());
}

void RecoveryCopy::NoteName() {
    textOpen_ = document_.IsTextOpen();
    // A new text's name never comes from an opened file; an opened file's
    // bytes need not be valid UTF-8.
    const std::string& opened = document_.OpenedFile();
    const QString& name = document_.CurrentFileName();
    const std::string recorded =
        !opened.empty() && ShownFileName(opened) == name ? opened : FileNameBytes(name);
    journal_.SetName(recorded);
    // A restored text then asks before it overwrites a file changed since.
    journal_.SetFile(document_.KnownFile(recorded));
    if (journal_.HasPending() && !handOver_.isActive()) handOver_.start();
}

void RecoveryCopy::StartAnew() {
    if (Exists()) Discard();
    // An open replaces the whole text unobserved: nothing to follow there.
    document_.Area().SetObserver(this);
    NoteName();
}

void RecoveryCopy::LinesChanged(const palvero::MemoryEditingArea& area, int first, int removed,
                                int inserted) {
    if (!textOpen_ && !journal_.Started()) return;
    journal_.LinesChanged(area, first, removed, inserted);
    // Started by the first edit and not pushed back by the next ones, so
    // that steady typing is handed over every interval too.
    if (!handOver_.isActive()) handOver_.start();
}

void RecoveryCopy::Discard() {
    handOver_.stop();
    journal_.Reset();
    writer_->Discard();
}

void RecoveryCopy::HandOverNow() {
    handOver_.stop();
    if (journal_.HasPending()) writer_->HandOver(journal_.TakePending());
}

bool RecoveryCopy::Flush() {
    HandOverNow();
    return writer_->Flush();
}

bool RecoveryCopy::FlushBounded() {
    HandOverNow();
    return writer_->Flush(std::chrono::milliseconds(kLongestWaitMs)).value_or(false);
}
