#include "recovery_copy.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>

#include "recovery/recovery_file.h"
#include "recovery/recovery_folder.h"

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

RecoveryCopy::RecoveryCopy(palvero::TrustedFolder folder, QObject* parent)
    : RecoveryCopy(std::move(folder), palvero::ThisProcess(), parent) {}

RecoveryCopy::RecoveryCopy(palvero::TrustedFolder folder, const palvero::RecoveryOwner& owner,
                           QObject* parent)
    : QObject(parent), journal_(owner) {
    writer_ = std::make_unique<palvero::RecoveryWriter>(std::make_unique<palvero::RecoveryFile>(
        std::move(folder.fd), folder.path, palvero::NewRecoveryCopyName(owner)));
    handOver_.setSingleShot(true);
    handOver_.setInterval(kHandOverMs);
    connect(&handOver_, &QTimer::timeout, this, &RecoveryCopy::HandOverNow);
    static const bool hooked = std::atexit(FlushAtExit) == 0;
    (void)hooked;
    live = this;
}

RecoveryCopy::~RecoveryCopy() {
    if (live == this) live = nullptr;
    // A writer that does not come back is left to the end of the process
    // rather than waited for.
    if (!FlushBounded() && !writer_->Done()) static_cast<void>(writer_.release());
}

void RecoveryCopy::SetName(std::string_view name) {
    journal_.SetName(name);
    if (journal_.HasPending() && !handOver_.isActive()) handOver_.start();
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
