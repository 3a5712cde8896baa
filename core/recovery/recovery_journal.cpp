#include "recovery/recovery_journal.h"

#include <utility>

#include "recovery/recovery_format.h"
#include "text/memory_editing_area.h"

namespace palvero {
namespace {

using namespace recovery_format;

// Below this a new base is not worth a whole new file.
constexpr std::uint64_t kCompactionSlack = 1 << 20;
// Keys typed on the lines the last edit put in rewrite that edit only while
// it spans at most this many lines: each rewrite copies them all again.
constexpr int kMostLinesRewritten = 8;

}  // namespace

RecoveryJournal::RecoveryJournal(RecoveryOwner owner) : owner_(std::move(owner)) {}

void RecoveryJournal::SetName(std::string_view name) {
    name_ = name;
    if (!started_) return;
    const std::size_t start = pending_.size();
    BeginRecord(kName);
    pending_ += name_;
    EndRecord();
    sinceBase_ += pending_.size() - start;
    lastIsEdit_ = false;
}

void RecoveryJournal::SetFile(const std::optional<FileIdentity>& file) {
    if (file == file_) return;
    file_ = file;
    if (!started_) return;
    const std::size_t start = pending_.size();
    PutFile();
    sinceBase_ += pending_.size() - start;
    lastIsEdit_ = false;
}

void RecoveryJournal::PutFile() {
    BeginRecord(kFile);
    if (file_) {
        PutU64(pending_, static_cast<std::uint64_t>(file_->device));
        PutU64(pending_, static_cast<std::uint64_t>(file_->inode));
        PutU64(pending_, static_cast<std::uint64_t>(file_->size));
        PutU64(pending_, static_cast<std::uint64_t>(file_->modified.tv_sec));
        PutU32(pending_, static_cast<std::uint32_t>(file_->modified.tv_nsec));
    }
    EndRecord();
}

void RecoveryJournal::Reset() {
    started_ = false;
    fresh_ = false;
    lastIsEdit_ = false;
    pending_.clear();
    pending_.shrink_to_fit();
    baseBytes_ = 0;
    sinceBase_ = 0;
}

void RecoveryJournal::LinesChanged(const MemoryEditingArea& area, int first, int removed,
                                   int inserted) {
    // A long text replaced whole would make an edit as large as a base.
    const int all = area.AllLinesCount();
    const bool wholeText = first == 0 && inserted == all && all > kMostLinesRewritten;
    if (!started_ || wholeText || sinceBase_ > 2 * baseBytes_ + kCompactionSlack) {
        WriteBase(area);
        return;
    }
    WriteEdit(area, first, removed, inserted);
}

RecoveryBatch RecoveryJournal::TakePending() {
    RecoveryBatch batch;
    batch.fresh = fresh_;
    if (!pending_.empty()) batch.chunks.push_back(std::move(pending_));
    pending_.clear();
    fresh_ = false;
    lastIsEdit_ = false;
    return batch;
}

void RecoveryJournal::WriteBase(const MemoryEditingArea& area) {
    // Everything before it is superseded, in memory and in the file.
    pending_.clear();
    const int count = area.AllLinesCount();
    // Every line but the last is followed by a break counted as two.
    const auto bytes = static_cast<std::size_t>(area.TextLength()) - 2 * std::size_t(count - 1);
    pending_.reserve(kMagic.size() + 4 * kRecordHead + 112 + name_.size() + 5 + 4 * count + bytes);

    pending_ += kMagic;
    BeginRecord(kOwner);
    PutU32(pending_, kVersion);
    PutU32(pending_, static_cast<std::uint32_t>(owner_.pid));
    PutU64(pending_, owner_.startTime);
    pending_ += owner_.bootId;
    EndRecord();
    BeginRecord(kName);
    pending_ += name_;
    EndRecord();
    if (file_) PutFile();
    BeginRecord(kBase);
    PutU32(pending_, static_cast<std::uint32_t>(count));
    PutLines(area, 0, count);
    EndRecord();

    started_ = true;
    fresh_ = true;
    lastIsEdit_ = false;
    baseBytes_ = pending_.size();
    sinceBase_ = pending_.size();
}

void RecoveryJournal::WriteEdit(const MemoryEditingArea& area, int first, int removed,
                                int inserted) {
    if (lastIsEdit_ && first >= last_.first && first + removed <= last_.first + last_.inserted) {
        // Within the lines the last edit put in: together they are one edit,
        // whose lines the area holds now.
        const int combined = last_.inserted - removed + inserted;
        if (combined <= kMostLinesRewritten) {
            sinceBase_ -= pending_.size() - last_.start;
            pending_.resize(last_.start);
            first = last_.first;
            removed = last_.removed;
            inserted = combined;
        }
    }
    const std::size_t start = pending_.size();
    BeginRecord(kEdit);
    PutU32(pending_, static_cast<std::uint32_t>(first));
    PutU32(pending_, static_cast<std::uint32_t>(removed));
    PutU32(pending_, static_cast<std::uint32_t>(inserted));
    PutLines(area, first, inserted);
    EndRecord();
    sinceBase_ += pending_.size() - start;
    lastIsEdit_ = true;
    last_ = {start, first, removed, inserted};
}

void RecoveryJournal::BeginRecord(char kind) {
    recordStart_ = pending_.size();
    pending_.append(kRecordHead, '\0');
    pending_ += kind;
}

void RecoveryJournal::EndRecord() {
    char* record = pending_.data() + recordStart_;
    const std::size_t payload = pending_.size() - recordStart_ - kRecordHead;
    StoreU32(record + 8, static_cast<std::uint32_t>(payload));
    StoreU64(record, Checksum(record + 8, 4 + payload));
}

void RecoveryJournal::PutLines(const MemoryEditingArea& area, int first, int count) {
    area.ForEachLine(first, count, [this](std::string_view line) {
        PutU32(pending_, static_cast<std::uint32_t>(line.size()));
        pending_ += line;
    });
}

}  // namespace palvero
