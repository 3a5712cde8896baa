#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/file_identity.h"
#include "recovery/recovery_owner.h"
#include "text/line_block.h"

namespace palvero {

enum class JournalFailure {
    None,
    Unreadable,    // the copy's file could not be read
    NotAJournal,   // no magic
    OtherVersion,  // no owner record of a version this program reads
    NoText,        // no base
};

// What a recovery journal gives back: its owner, the text's last name and
// all lines of the text (the editing area's "all lines"), or why it holds
// no text.
struct RecoveredText {
    RecoveryOwner owner;
    std::string name;
    // The file the text was opened from or saved to, as it was then.
    std::optional<FileIdentity> file;
    LineBlock lines;
    JournalFailure failure = JournalFailure::None;
    bool ok() const { return failure == JournalFailure::None; }
};

// Replays the journal's intact records, which end at the first record that
// is cut off or fails its checksum. A failure when they hold no text: not a
// journal, another version, or no base.
RecoveredText ReplayJournal(std::string_view bytes);
// The owner and the last name alone, with the same checks on every record
// but without rebuilding the text (`lines` stays empty).
RecoveredText ReadJournalSummary(std::string_view bytes);

}  // namespace palvero
