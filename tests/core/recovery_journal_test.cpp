#include "recovery/recovery_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "random_edits.h"
#include "recovery/recovery_replay.h"
#include "text/memory_editing_area.h"

namespace {

using Lines = std::vector<std::string>;
using palvero::MemoryEditingArea;
using palvero::RecoveryJournal;

const palvero::RecoveryOwner kOwner{4242, 987654321, "boot-id"};

// The file as the writer would leave it after the batches so far.
struct FileImage {
    std::string bytes;
    void Take(palvero::RecoveryBatch batch) {
        if (batch.fresh) bytes.clear();
        for (const std::string& chunk : batch.chunks) bytes += chunk;
    }
};

std::string AllBytes() {
    std::string bytes;
    for (int c = 0; c < 256; ++c) {
        if (c != '\r' && c != '\n') bytes += static_cast<char>(c);
    }
    return bytes;
}

// An area observed by a journal, with the file its batches make.
struct Recorded {
    MemoryEditingArea area;
    RecoveryJournal journal{kOwner};
    FileImage file;

    explicit Recorded(const Lines& lines, const std::string& name = "") {
        area.SetAllLines(lines);
        journal.SetName(name);
        area.SetObserver(&journal);
    }
    ~Recorded() { area.SetObserver(nullptr); }
    void HandOver() { file.Take(journal.TakePending()); }
    void ExpectReplayed(const std::string& name) const {
        const palvero::RecoveredText text = palvero::ReplayJournal(file.bytes);
        EXPECT_EQ(text.lines.ToStrings(), area.AllLines());
        EXPECT_EQ(text.name, name);
        EXPECT_EQ(text.owner, kOwner);
    }
};

// Replaying the file gives back the name and every byte of the lines, after
// edits handed over one by one or many at once.
TEST(RecoveryJournal, ReplayGivesBackTheText) {
    struct Row {
        const char* name;
        Lines lines;
        void (*edits)(Recorded&);
        const char* expectedName;
    };
    const Row rows[] = {
        {"one key",
         {"Ala ma", ""},
         [](Recorded& r) { r.area.ReplaceLines(0, 1, Lines{"Ala ma "}); },
         "/t.txt"},
        {"every byte but CR and LF",
         {"a"},
         [](Recorded& r) {
             r.area.Insert(1, AllBytes());
             r.area.Add(std::string("\0\0", 2));
         },
         "/t.txt"},
        {"keys on one line, then a line break",
         {"x", "y", ""},
         [](Recorded& r) {
             for (const char* line : {"y1", "y12", "y123"}) r.area.ReplaceLines(1, 1, Lines{line});
             r.area.ReplaceLines(1, 1, Lines{"y1", "23"});
             r.area.ReplaceLines(2, 1, Lines{"234"});
         },
         "/t.txt"},
        {"the name changes between edits",
         {"a"},
         [](Recorded& r) {
             r.area.Add("b");
             r.journal.SetName("/home/ala/tekst.txt");
             r.HandOver();
             r.area.Delete(0);
             r.journal.SetName("/home/ala/inny \xb3\xf3.txt");
         },
         "/home/ala/inny \xb3\xf3.txt"},
        {"a name of no bytes after one",
         {"a"},
         [](Recorded& r) {
             r.journal.SetName("x");
             r.area.Clear();
             r.journal.SetName("");
         },
         ""},
        {"cleared", {"a", "b"}, [](Recorded& r) { r.area.Clear(); }, "/t.txt"},
        {"a long text replaced whole", Lines(100, "abc"),
         [](Recorded& r) {
             r.area.Add("d");
             r.HandOver();
             r.area.SetAllLines(Lines(50, "e"));
         },
         "/t.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Recorded r(row.lines, "/t.txt");
        row.edits(r);
        r.HandOver();
        r.ExpectReplayed(row.expectedName);
    }
}

// Random edits handed over at random moments, the journal restarted now and
// The opened file's identity travels in the copy: recorded with the base,
// again when it changes (a save), and cleared for a text with no file.
TEST(RecoveryJournal, FileIdentityIsKept) {
    palvero::FileIdentity opened;
    opened.device = 0x1234567890ull;
    opened.inode = 0xfedcba9876543210ull;
    opened.size = 4096;
    opened.modified = {1766000000, 123456789};
    palvero::FileIdentity saved = opened;
    saved.size = 4100;
    saved.modified.tv_nsec = 5;

    Recorded r({"a"}, "/t.txt");
    r.journal.SetFile(opened);
    r.area.Add("b");
    r.HandOver();
    EXPECT_EQ(palvero::ReplayJournal(r.file.bytes).file, opened);
    r.journal.SetFile(saved);
    r.area.Add("c");
    r.HandOver();
    EXPECT_EQ(palvero::ReplayJournal(r.file.bytes).file, saved);
    r.journal.SetFile(std::nullopt);
    r.HandOver();
    const palvero::RecoveredText text = palvero::ReplayJournal(r.file.bytes);
    EXPECT_FALSE(text.file);
    EXPECT_EQ(text.lines.ToStrings(), r.area.AllLines());
}

// then as a save would: every file replays to the area's lines.
TEST(RecoveryJournal, RandomEditsReplay) {
    RandomEdits edits(77);
    Recorded r(Lines{"start"}, "n");
    for (int step = 0; step < 4000; ++step) {
        edits.Apply(r.area);
        if (edits.Pick(0, 3) == 0) {
            r.HandOver();
            if (r.journal.Started()) {
                ASSERT_EQ(palvero::ReplayJournal(r.file.bytes).lines.ToStrings(), r.area.AllLines())
                    << "step " << step;
            }
        }
        if (edits.Pick(0, 200) == 0) {
            r.journal.Reset();
            r.file = {};
        }
    }
}

// Keys typed on the lines the last edit put in rewrite that edit: a stretch
// of typing between two handovers is one small record, not one per key.
TEST(RecoveryJournal, TypingOnOneLineIsOneRecord) {
    Recorded r(Lines(1000, "Ala ma kota"));
    r.area.ReplaceLines(999, 1, Lines{"Ala ma kota."});
    r.HandOver();
    const std::size_t afterBase = r.file.bytes.size();
    std::string line = "Ala ma kota.";
    for (char c : std::string(" A kot ma Ale.")) {
        line += c;
        r.area.ReplaceLines(999, 1, Lines{line});
    }
    r.HandOver();
    // A record: checksum, length, kind, three numbers, one line.
    EXPECT_EQ(r.file.bytes.size() - afterBase, 12 + 1 + 12 + 4 + line.size());
    r.ExpectReplayed("");
}

// The file after each handover, and the text that replay must give from it.
struct Steps {
    std::vector<std::string> files;
    std::vector<Lines> texts;
};

Steps RecordSteps() {
    Recorded r(Lines{"pierwsza", "druga", ""}, "/t.txt");
    Steps steps;
    const auto step = [&] {
        r.HandOver();
        steps.files.push_back(r.file.bytes);
        steps.texts.push_back(r.area.AllLines());
    };
    r.area.Insert(1, "nowa");
    step();
    r.area.ReplaceLines(0, 1, Lines{"pierwsza!", AllBytes()});
    step();
    r.area.Delete(2);
    step();
    return steps;
}

// A record cut off anywhere, as a crash in the middle of an append leaves
// it, is ignored: replay gives the text before it.
TEST(RecoveryJournal, TornTailIsIgnored) {
    const Steps steps = RecordSteps();
    const std::string& whole = steps.files.back();
    const std::size_t lastStart = steps.files[steps.files.size() - 2].size();
    for (std::size_t size = lastStart; size < whole.size(); ++size) {
        EXPECT_EQ(palvero::ReplayJournal(whole.substr(0, size)).lines.ToStrings(),
                  steps.texts[steps.texts.size() - 2])
            << "cut at " << size;
    }
    // Cut inside the base there is no text at all.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{5}, std::size_t{40}, steps.files.front().size() - 1}) {
        EXPECT_FALSE(palvero::ReplayJournal(whole.substr(0, size)).ok()) << size;
    }
}

// A byte changed in a record's checksum, length or payload ends the journal
// in front of that record.
TEST(RecoveryJournal, CorruptedRecordEndsTheJournal) {
    const Steps steps = RecordSteps();
    const std::string& whole = steps.files.back();
    // The second edit's record, followed by the third.
    const std::size_t start = steps.files[0].size();
    const std::size_t end = steps.files[1].size();
    for (std::size_t at :
         {start, start + 7, start + 8, start + 11, start + 12, start + 20, end - 1}) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        EXPECT_EQ(palvero::ReplayJournal(bytes).lines.ToStrings(), steps.texts[0]) << at;
    }
    std::string bytes = whole;
    bytes[0] = 'X';
    EXPECT_EQ(palvero::ReplayJournal(bytes).failure, palvero::JournalFailure::NotAJournal);
}

// Once the records since the base outgrow twice the text, the next change
// writes a new base, which replaces the file: the file stays within a few
// times the text however long the typing goes on.
TEST(RecoveryJournal, CompactsPastTwiceTheText) {
    const std::string line(250, 'a');
    Recorded r(Lines(4000, line));
    int bases = 0;
    std::size_t largest = 0;
    for (int key = 0; key < 40000; ++key) {
        const int at = (key * 7919) % 4000;
        r.area.ReplaceLines(at, 1, Lines{line + std::to_string(key)});
        palvero::RecoveryBatch batch = r.journal.TakePending();
        bases += batch.fresh ? 1 : 0;
        r.file.Take(std::move(batch));
        largest = std::max(largest, r.file.bytes.size());
    }
    const std::uint64_t base = r.journal.BaseBytes();
    EXPECT_GE(bases, 3);
    EXPECT_LE(largest, 3 * base + (2 << 20));
    r.ExpectReplayed("");
}

// After a save the journal keeps nothing, and the next change starts a new
// file with a base of the text as that change left it.
TEST(RecoveryJournal, ResetStartsAfresh) {
    Recorded r(Lines{"a"});
    EXPECT_FALSE(r.journal.HasPending());
    r.area.Add("b");
    r.journal.Reset();
    EXPECT_FALSE(r.journal.HasPending());
    EXPECT_FALSE(r.journal.Started());
    r.journal.SetName("/zapisany.txt");
    r.area.Add("c");
    const palvero::RecoveryBatch batch = r.journal.TakePending();
    EXPECT_TRUE(batch.fresh);
    r.file.Take(batch);
    r.ExpectReplayed("/zapisany.txt");
}

}  // namespace
