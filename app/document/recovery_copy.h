#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "recovery/fallback_recovery_file.h"
#include "recovery/recovery_journal.h"
#include "recovery/recovery_owner.h"
#include "recovery/recovery_writer.h"
#include "recovery/trusted_folder.h"
#include "text/line_change_observer.h"

class PageDocument;

// The recovery copy of this program's text: the edits of unsaved work as a
// journal in the recovery folder, a second or so behind the operator, so
// that a program that is killed or loses its screen leaves its text behind.
// The journal only copies the lines an edit touched; the file is written by
// a thread of its own. Whatever ends the program, a copy that was not
// discarded stays for the next start to offer.
//
// It stands beside its document and follows it, as an observer of its
// editing area and of its signals: a new name is recorded, and a text
// opened, saved or given up ends the copy (the next change starts anew).
class RecoveryCopy : public QObject, public palvero::LineChangeObserver {
    Q_OBJECT
public:
    // The copy of this process, `owner`, in the checked `folder` (or, when
    // that cannot be written, in the one `openFallback` opens at
    // `fallbackPath`), following `document`; nothing is written before the
    // first change.
    RecoveryCopy(palvero::TrustedFolder folder, const std::string& fallbackPath,
                 std::function<palvero::TrustedFolder()> openFallback,
                 const palvero::RecoveryOwner& owner, PageDocument& document);
    // Writes what is pending: a copy not discarded by then is kept.
    ~RecoveryCopy() override;

    void LinesChanged(const palvero::MemoryEditingArea& area, int first, int removed,
                      int inserted) override;

    // The copy goes and the next change starts a new one. Returns at once.
    void Discard();
    // Hands what is pending to the writer now, as the timer would.
    void HandOverNow();
    // Hands over and waits until it is on the disk; true when it all is.
    bool Flush();
    // The same, waiting no longer than kLongestWaitMs: a writer stuck in a
    // file system that does not answer must not keep the program from
    // ending. False when the wait ran out.
    bool FlushBounded();
    // Without blocking: nothing while the writer is still busy with what was
    // handed over, otherwise whether it all reached the disk.
    std::optional<bool> WriterDone() const { return writer_->Done(); }
    // Whether there is a copy, written or on its way.
    bool Exists() const { return journal_.Started(); }

    // The folders the copy is kept in, as named, for messages.
    const std::string& FirstFolder() const { return firstFolder_; }
    const std::string& FallbackFolder() const { return fallbackFolder_; }

    // The longest an edit waits before it is handed to the writer, which
    // leaves the write and its sync time to reach the disk within 2 seconds.
    static constexpr int kHandOverMs = 1000;
    static constexpr int kLongestWaitMs = 5000;

signals:
    // The copy is now kept elsewhere, or nowhere: told once per move, in the
    // user-interface thread, however many writes fail alike.
    void copyMoved(palvero::CopyPlace place);

private:
    // The document's name as the copy records it, and whether there is a
    // text to keep at all.
    void NoteName();
    // The text was opened, saved or given up.
    void StartAnew();

    // The writer's thread reaches the copy through this, and only while the
    // copy lives: a writer that never came back outlives it.
    struct Relay {
        std::mutex mutex;
        RecoveryCopy* copy = nullptr;
    };

    PageDocument& document_;
    std::string firstFolder_;
    std::string fallbackFolder_;
    std::shared_ptr<Relay> relay_;
    palvero::RecoveryJournal journal_;
    std::unique_ptr<palvero::RecoveryWriter> writer_;
    // Runs only while edits wait: an idle program wakes for nothing.
    QTimer handOver_;
    // Only an open text has work to keep: a change to an area with no text
    // open starts no copy.
    bool textOpen_ = false;
};
