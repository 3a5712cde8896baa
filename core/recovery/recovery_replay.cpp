/*
 * Rebuilds a text from the bytes of a recovery journal, or takes just its owner, name and file
 * from them. ForEachRecord() walks the records and checks each one's length and checksum, while
 * the lambda in Read() decodes the fields and keeps the state between records. The order matters:
 * the owner record comes first, and an edit needs a base before it. Damage after the base does not
 * lose the text, since what was replayed up to the bad record is still returned.
 */
#include "recovery/recovery_replay.h"

#include <optional>

#include "recovery/recovery_format.h"
#include "text/memory_editing_area.h"

namespace palvero {
namespace {

using namespace recovery_format;

// Reads a record's fields; every read is checked against its end, so that a
// record with a good checksum but wrong contents is refused, never overrun.
class Fields {
public:
    explicit Fields(std::string_view bytes) : rest_(bytes) {}
    bool U32(std::uint32_t& value) {
        if (rest_.size() < 4) return false;
        value = GetU32(rest_.data());
        rest_.remove_prefix(4);
        return true;
    }
    bool U64(std::uint64_t& value) {
        if (rest_.size() < 8) return false;
        value = GetU64(rest_.data());
        rest_.remove_prefix(8);
        return true;
    }
    std::string_view Rest() const { return rest_; }
    // `count` lines into `lines`; the record must end with them.
    bool Lines(std::uint32_t count, LineBlock& lines) {
        // Each line takes at least the 4 bytes of its length, so a count the record cannot hold is
        // refused before memory is reserved for it. What the lengths leave over is text: two lines
        // "abc" and "" take 4 + 3 + 4 + 0 = 11 bytes, and 11 - 8 = 3 are reserved.
        if (count > rest_.size() / 4) return false;
        lines.reserve(count, rest_.size() - 4 * std::size_t{count});
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t length = 0;
            if (!U32(length) || length > rest_.size()) return false;
            lines.push_back(rest_.substr(0, length));
            rest_.remove_prefix(length);
        }
        return rest_.empty();
    }

private:
    std::string_view rest_;
};

// Walks the intact records, handing each kind and its fields to `visit`,
// which says false when a record cannot be applied: the journal ends there.
// False when the bytes are no journal at all.
template <typename Visit>
bool ForEachRecord(std::string_view bytes, Visit&& visit) {
    if (bytes.substr(0, kMagic.size()) != kMagic) return false;
    bytes.remove_prefix(kMagic.size());
    while (bytes.size() >= kRecordHead) {
        const std::uint64_t checksum = GetU64(bytes.data());
        const std::uint32_t length = GetU32(bytes.data() + 8);
        // The length is checked before the checksum, which would otherwise read beyond the bytes.
        // An empty payload ends the walk too, as its first byte is the record's kind.
        if (length == 0 || length > bytes.size() - kRecordHead) return true;
        // The checksum covers the 4 length bytes as well as the payload, so a damaged length is
        // noticed even when it still fits.
        if (Checksum(bytes.data() + 8, 4 + std::size_t{length}) != checksum) return true;
        const std::string_view payload = bytes.substr(kRecordHead, length);
        if (!visit(payload[0], Fields(payload.substr(1)))) return true;
        bytes.remove_prefix(kRecordHead + length);
    }
    return true;
}

RecoveredText Read(std::string_view bytes, bool withLines) {
    RecoveredText text;
    std::optional<MemoryEditingArea> area;
    bool owned = false;
    bool based = false;
    const bool journal = ForEachRecord(bytes, [&](char kind, Fields fields) {
        // Until an owner record of a known version is read, no other kind is accepted: the layout
        // of what follows depends on it.
        if (!owned) {
            std::uint32_t version = 0;
            std::uint32_t pid = 0;
            if (kind != kOwner || !fields.U32(version) || version < kOldestVersion ||
                version > kVersion || !fields.U32(pid) || !fields.U64(text.owner.startTime)) {
                return false;
            }
            text.owner.pid = static_cast<std::int32_t>(pid);
            text.owner.bootId = fields.Rest();
            owned = true;
            return true;
        }
        // Later name records replace earlier ones, so the last intact one counts.
        if (kind == kName) {
            text.name = fields.Rest();
            return true;
        }
        if (kind == kFile) {
            // An empty file record means that the text no longer has a file, and clears what an
            // earlier record set.
            if (fields.Rest().empty()) {
                text.file.reset();
                return true;
            }
            FileIdentity file;
            std::uint64_t device = 0, inode = 0, size = 0, seconds = 0;
            std::uint32_t nanoseconds = 0;
            // The record must be exactly 4 * 8 + 4 = 36 bytes. Reading into locals first leaves
            // the earlier identity untouched when it is not.
            if (!fields.U64(device) || !fields.U64(inode) || !fields.U64(size) ||
                !fields.U64(seconds) || !fields.U32(nanoseconds) || !fields.Rest().empty()) {
                return false;
            }
            file.device = static_cast<dev_t>(device);
            file.inode = static_cast<ino_t>(inode);
            file.size = static_cast<off_t>(size);
            file.modified.tv_sec = static_cast<time_t>(seconds);
            file.modified.tv_nsec = static_cast<long>(nanoseconds);
            text.file = file;
            return true;
        }
        std::uint32_t first = 0;
        std::uint32_t removed = 0;
        std::uint32_t count = 0;
        if (kind == kBase) {
            if (!fields.U32(count)) return false;
            if (withLines) {
                LineBlock lines;
                // Lines are decoded in full before the area changes, so a bad base leaves the text
                // of the records before it.
                if (!fields.Lines(count, lines)) return false;
                if (!area) area.emplace();
                area->SetAllLines(std::move(lines));
            }
            based = true;
            return true;
        }
        if (kind != kEdit || !based || !fields.U32(first) || !fields.U32(removed) ||
            !fields.U32(count)) {
            return false;
        }
        if (!withLines) return true;
        const auto all = static_cast<std::uint64_t>(area->AllLinesCount());
        LineBlock lines;
        // Testing `first` before subtracting keeps the unsigned difference from wrapping. With 5
        // lines, first 3 and removed 2 pass, while removed 3 is refused because only 2 lines
        // follow. An edit that would leave no line at all is refused as well.
        if (first > all || removed > all - first || all - removed + count == 0 ||
            !fields.Lines(count, lines)) {
            return false;
        }
        area->ReplaceLines(static_cast<int>(first), static_cast<int>(removed), std::move(lines));
        return true;
    });
    // Nothing half-read gets out: a refused journal returns a new result with the reason alone.
    // OtherVersion also stands for a journal whose first record is missing or damaged.
    if (!journal || !owned || !based) {
        RecoveredText refused;
        refused.failure = !journal ? JournalFailure::NotAJournal
                          : !owned ? JournalFailure::OtherVersion
                                   : JournalFailure::NoText;
        return refused;
    }
    if (withLines) text.lines = area->AllLinesBlock();
    return text;
}

}  // namespace

RecoveredText ReplayJournal(std::string_view bytes) {
    return Read(bytes, true);
}

RecoveredText ReadJournalSummary(std::string_view bytes) {
    return Read(bytes, false);
}

}  // namespace palvero
