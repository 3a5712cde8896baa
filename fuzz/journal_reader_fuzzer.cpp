// The recovery journal's reader against a model of its records: the input
// chooses records (owner, name, base, edit, or one of another kind), some of
// them wrong in one field, some with a broken checksum or length, and where
// the file is cut. The model says where the reader must stop and what text,
// name and owner it must give back, or that it must refuse the file; the
// full replay and the summary are both checked. A few inputs are taken as
// raw bytes behind the magic, for the reader's bounds alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "recovery/recovery_format.h"
#include "recovery/recovery_replay.h"

namespace {

namespace format = palvero::recovery_format;
using Lines = std::vector<std::string>;

// How a record is spoiled on its way to the file.
enum class Damage { None, Checksum, ZeroLength, LengthPastEnd, WrongCount, TrailingByte };

struct Record {
    char kind = format::kName;
    // Owner
    std::uint32_t version = format::kVersion;
    std::uint32_t pid = 0;
    std::uint64_t startTime = 0;
    std::string text;  // boot id, or name
    // Base and edit
    std::uint32_t first = 0;
    std::uint32_t removed = 0;
    Lines lines;
    Damage damage = Damage::None;
};

std::string Payload(const Record& r) {
    std::string payload(1, r.kind);
    const std::uint32_t count =
        static_cast<std::uint32_t>(r.lines.size()) + (r.damage == Damage::WrongCount ? 1 : 0);
    switch (r.kind) {
        case format::kOwner:
            format::PutU32(payload, r.version);
            format::PutU32(payload, r.pid);
            format::PutU64(payload, r.startTime);
            payload += r.text;
            break;
        case format::kName:
            payload += r.text;
            break;
        case format::kEdit:
            format::PutU32(payload, r.first);
            format::PutU32(payload, r.removed);
            [[fallthrough]];
        case format::kBase:
            format::PutU32(payload, count);
            for (const std::string& line : r.lines) {
                format::PutU32(payload, static_cast<std::uint32_t>(line.size()));
                payload += line;
            }
            break;
        default:
            payload += r.text;
            break;
    }
    if (r.damage == Damage::TrailingByte) payload += 'x';
    return payload;
}

std::string Encode(const Record& r) {
    const std::string payload = Payload(r);
    std::string record(format::kRecordHead, '\0');
    std::uint32_t length = static_cast<std::uint32_t>(payload.size());
    if (r.damage == Damage::ZeroLength) length = 0;
    if (r.damage == Damage::LengthPastEnd) length = 0xFFFFFF00u;
    format::StoreU32(record.data() + 8, length);
    record += payload;
    std::uint64_t checksum = format::Checksum(record.data() + 8, 4 + payload.size());
    if (r.damage == Damage::Checksum) checksum ^= 1;
    format::StoreU64(record.data(), checksum);
    return record;
}

// Where the reader must end up, worked out from the records as they were
// meant: the plainest reading of the format's rules.
struct Expected {
    bool owned = false;
    bool based = false;
    std::uint32_t pid = 0;
    std::uint64_t startTime = 0;
    std::string bootId;
    std::string name;
    bool hasFile = false;
    Lines lines;
};

// With `full` false, the summary's checks: it reads neither a base's lines
// nor an edit's, so a wrong line count or a byte too many there passes.
Expected Model(const std::vector<Record>& records, std::size_t intact, bool full) {
    Expected e;
    for (std::size_t i = 0; i < intact; ++i) {
        const Record& r = records[i];
        const bool withLines = r.kind == format::kBase || r.kind == format::kEdit;
        if (r.damage == Damage::Checksum || r.damage == Damage::ZeroLength ||
            r.damage == Damage::LengthPastEnd) {
            break;
        }
        if (full && withLines &&
            (r.damage == Damage::WrongCount || r.damage == Damage::TrailingByte)) {
            break;
        }
        const std::string rest = r.text + (r.damage == Damage::TrailingByte ? "x" : "");
        if (!e.owned) {
            if (r.kind != format::kOwner || r.version < format::kOldestVersion ||
                r.version > format::kVersion) {
                break;
            }
            e.owned = true;
            e.pid = r.pid;
            e.startTime = r.startTime;
            e.bootId = rest;
            continue;
        }
        if (r.kind == format::kName) {
            e.name = rest;
            continue;
        }
        if (r.kind == format::kFile) {
            // No file, or exactly its device, inode, size and time.
            if (!rest.empty() && rest.size() != 4 * 8 + 4) break;
            e.hasFile = !rest.empty();
            continue;
        }
        if (r.kind == format::kBase) {
            e.lines = r.lines.empty() ? Lines{""} : r.lines;
            e.based = true;
            continue;
        }
        if (r.kind != format::kEdit || !e.based) break;
        if (!full) continue;
        const std::size_t all = e.lines.size();
        if (r.first > all || r.removed > all - r.first || all - r.removed + r.lines.size() == 0) {
            break;
        }
        const auto at = e.lines.begin() + r.first;
        e.lines.erase(at, at + r.removed);
        e.lines.insert(e.lines.begin() + r.first, r.lines.begin(), r.lines.end());
    }
    return e;
}

std::string Piece(FuzzedDataProvider& input) {
    // Short lines, now and then an empty one or one with a line break.
    return input.ConsumeRandomLengthString(12);
}

Record MakeRecord(FuzzedDataProvider& input, std::size_t linesSoFar, bool first) {
    Record r;
    const int pick = input.ConsumeIntegralInRange(0, 15);
    if (first || pick == 0) {
        r.kind = format::kOwner;
        // Now and then a version older or newer than this reader's.
        const std::uint32_t versions[] = {format::kVersion, format::kOldestVersion, 0,
                                          format::kVersion + 1};
        r.version = input.ConsumeIntegralInRange(0, 9) == 0
                        ? versions[input.ConsumeIntegralInRange(1, 3)]
                        : format::kVersion;
        r.pid = input.ConsumeIntegral<std::uint32_t>();
        r.startTime = input.ConsumeIntegral<std::uint64_t>();
        r.text = Piece(input);
    } else if (pick == 1) {
        r.kind = format::kFile;
        // Mostly a whole identity, now and then none or a cut one.
        const int shape = input.ConsumeIntegralInRange(0, 3);
        r.text = shape == 0   ? std::string()
                 : shape == 1 ? input.ConsumeBytesAsString(input.ConsumeIntegralInRange(1, 40))
                              : input.ConsumeBytesAsString(4 * 8 + 4);
    } else if (pick <= 2) {
        r.kind = format::kName;
        r.text = Piece(input);
    } else if (pick <= 4) {
        r.kind = format::kBase;
        r.lines.resize(input.ConsumeIntegralInRange<std::size_t>(0, 6));
    } else if (pick <= 14) {
        r.kind = format::kEdit;
        // Mostly a range the text has, now and then one it has not.
        const std::size_t all = linesSoFar == 0 ? 1 : linesSoFar;
        r.first = input.ConsumeIntegralInRange<std::uint32_t>(0, static_cast<std::uint32_t>(all));
        r.removed = input.ConsumeIntegralInRange<std::uint32_t>(
            0, static_cast<std::uint32_t>(all - r.first + (pick == 14 ? 2 : 0)));
        r.lines.resize(input.ConsumeIntegralInRange<std::size_t>(0, 4));
    } else {
        r.kind = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
        r.text = Piece(input);
    }
    for (std::string& line : r.lines) line = Piece(input);
    if (input.ConsumeIntegralInRange(0, 11) == 0) {
        r.damage = static_cast<Damage>(input.ConsumeIntegralInRange(1, 5));
    }
    return r;
}

void CheckRead(const std::string& bytes, const Expected& e, bool full) {
    std::optional<palvero::RecoveredText> text =
        full ? palvero::ReplayJournal(bytes) : palvero::ReadJournalSummary(bytes);
    if (!text->ok()) text.reset();
    const char* what = full ? "replay" : "summary";
    const bool readable = e.owned && e.based;
    if (readable != text.has_value()) {
        fuzz::Fail(what, std::string("the model ") + (readable ? "reads" : "refuses") +
                             " the journal, the reader " + (text ? "reads it" : "refuses it"));
    }
    if (!text) return;
    fuzz::Check(text->owner.pid == static_cast<std::int32_t>(e.pid) &&
                    text->owner.startTime == e.startTime && text->owner.bootId == e.bootId,
                "the owner is the first record's");
    fuzz::Check(text->file.has_value() == e.hasFile, "the file is the last intact record's");
    fuzz::Check(text->name == e.name, "the name is the last intact one's",
                "model \"" + fuzz::Printable(e.name) + "\", reader \"" +
                    fuzz::Printable(text->name) + "\"");
    if (!full) {
        fuzz::Check(text->lines.empty(), "the summary gives no lines");
        return;
    }
    Lines lines;
    for (const std::string_view line : text->lines) lines.emplace_back(line);
    if (lines != e.lines) {
        fuzz::Fail("the replayed text is the model's",
                   "model\n" + fuzz::Printable(e.lines) + "reader\n" + fuzz::Printable(lines));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeIntegralInRange(0, 7) == 0) {
        // Anything at all behind the magic: no crash, no read out of bounds.
        const std::string bytes =
            std::string(format::kMagic) + input.ConsumeRemainingBytesAsString();
        for (const bool full : {true, false}) {
            full ? palvero::ReplayJournal(bytes) : palvero::ReadJournalSummary(bytes);
        }
        return 0;
    }
    std::vector<Record> records;
    std::string bytes(format::kMagic);
    std::vector<std::size_t> ends;  // where each record ends in the file
    std::size_t linesSoFar = 0;
    const int count = input.ConsumeIntegralInRange(1, 16);
    for (int i = 0; i < count; ++i) {
        records.push_back(MakeRecord(input, linesSoFar, i == 0));
        const Record& r = records.back();
        if (r.kind == format::kBase) linesSoFar = r.lines.empty() ? 1 : r.lines.size();
        if (r.kind == format::kEdit && r.first <= linesSoFar && r.removed <= linesSoFar - r.first) {
            linesSoFar = linesSoFar - r.removed + r.lines.size();
        }
        bytes += Encode(r);
        ends.push_back(bytes.size());
    }
    // The file as a crash may have left it: cut anywhere, or whole.
    std::size_t cut = bytes.size();
    if (input.ConsumeBool()) cut = input.ConsumeIntegralInRange<std::size_t>(0, bytes.size());
    bytes.resize(cut);
    std::size_t intact = 0;
    while (intact < ends.size() && ends[intact] <= cut) ++intact;
    if (cut < format::kMagic.size()) {
        // Not even the magic: refused.
        CheckRead(bytes, Expected{}, true);
        CheckRead(bytes, Expected{}, false);
        return 0;
    }
    for (const bool full : {true, false}) CheckRead(bytes, Model(records, intact, full), full);
    return 0;
}
