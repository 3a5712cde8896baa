#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_identity.h"
#include "recovery/recovery_batch.h"
#include "recovery/recovery_owner.h"
#include "text/line_change_observer.h"

namespace palvero {

// Keeps the edits of unsaved work as journal records (recovery_format.h),
// gathered in memory until they are taken for the writer. It observes the
// editing area; recording an edit costs a copy of the lines it put in.
//
// The first change after Reset() starts the journal with a base, a copy of
// all lines as the change left them, made on that change: about 9 ms at
// 1,000,000 lines (20 MiB), under 1 ms at 100,000 (bench "RecoveryBase"),
// and as much memory as the text until the writer has written it. When the
// records since the base have grown past twice the base (and a mebibyte),
// the next change writes a new base instead, which the writer puts in place
// of the whole file: that cost comes once per text's worth of edits.
// One journal observes one area.
class RecoveryJournal : public LineChangeObserver {
public:
    explicit RecoveryJournal(RecoveryOwner owner);

    // The text's name as the copy records it (its path, or empty for a new
    // text); recorded at once when the journal has started.
    void SetName(std::string_view name);
    // The file the text was opened from or saved to, as it was then, so that
    // a restored text can tell whether the file changed since; nothing for a
    // text with no file. Recorded at once when the journal has started and
    // it differs.
    void SetFile(const std::optional<FileIdentity>& file);
    // The text was saved, opened or made new: nothing to keep until the next
    // change, which starts afresh. What is pending is dropped.
    void Reset();
    bool Started() const { return started_; }

    void LinesChanged(const MemoryEditingArea& area, int first, int removed, int inserted) override;

    bool HasPending() const { return !pending_.empty(); }
    // The records gathered since the last call, for the writer: the buffer
    // itself, not a copy.
    RecoveryBatch TakePending();

    // Bytes since the last base, the base included, and the base's own.
    std::uint64_t BytesSinceBase() const { return sinceBase_; }
    std::uint64_t BaseBytes() const { return baseBytes_; }

private:
    void WriteBase(const MemoryEditingArea& area);
    void WriteEdit(const MemoryEditingArea& area, int first, int removed, int inserted);
    // Opens a record of `kind`; EndRecord() fills in its length and checksum.
    void BeginRecord(char kind);
    void EndRecord();
    void PutLines(const MemoryEditingArea& area, int first, int count);
    void PutFile();

    RecoveryOwner owner_;
    std::string name_;
    std::optional<FileIdentity> file_;
    std::string pending_;
    bool fresh_ = false;
    bool started_ = false;
    std::size_t recordStart_ = 0;
    std::uint64_t baseBytes_ = 0;
    std::uint64_t sinceBase_ = 0;

    // The last record in pending_ when it is an edit: keys typed on the lines
    // it put in rewrite it instead of adding one record each.
    struct LastEdit {
        std::size_t start = 0;
        int first = 0;
        int removed = 0;
        int inserted = 0;
    };
    bool lastIsEdit_ = false;
    LastEdit last_;
};

}  // namespace palvero
