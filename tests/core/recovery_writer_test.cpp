#include "recovery/recovery_writer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using Chunks = std::vector<std::string>;
using palvero::RecoveryBatch;
using palvero::RecoveryWriter;

struct Call {
    std::string what;  // "replace", "append" or "remove"
    Chunks chunks;
    friend bool operator==(const Call&, const Call&) = default;
};

void PrintTo(const Call& call, std::ostream* os) {
    *os << call.what << ::testing::PrintToString(call.chunks);
}

// What the writer asked of its sink, and a gate that holds a write inside the
// sink until the test opens it, as a slow disk would.
struct SinkLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
    bool gateClosed = false;
    int writesInside = 0;
    int failAppends = 0;

    void WaitForWriteInside() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return writesInside > 0; });
    }
    void SetGate(bool closed) {
        const std::lock_guard lock(mutex);
        gateClosed = closed;
        changed.notify_all();
    }
    void FailAppends(int count) {
        const std::lock_guard lock(mutex);
        failAppends = count;
    }
    std::vector<Call> Calls() {
        const std::lock_guard lock(mutex);
        return calls;
    }
};

class LoggingSink : public palvero::RecoverySink {
public:
    explicit LoggingSink(std::shared_ptr<SinkLog> log) : log_(std::move(log)) {}
    bool Replace(const Chunks& chunks) override { return Record("replace", chunks); }
    bool Append(const Chunks& chunks) override { return Record("append", chunks); }
    bool Remove() override { return Record("remove", {}); }

private:
    bool Record(const char* what, const Chunks& chunks) {
        std::unique_lock lock(log_->mutex);
        log_->calls.push_back({what, chunks});
        ++log_->writesInside;
        log_->changed.notify_all();
        log_->changed.wait(lock, [&] { return !log_->gateClosed; });
        --log_->writesInside;
        if (std::string(what) == "append" && log_->failAppends > 0) {
            --log_->failAppends;
            return false;
        }
        return true;
    }

    std::shared_ptr<SinkLog> log_;
};

RecoveryBatch Fresh(std::string bytes) {
    return {true, {std::move(bytes)}};
}

RecoveryBatch Edits(std::string bytes) {
    return {false, {std::move(bytes)}};
}

// Whatever is handed over while a write is running goes into the one write
// that follows it, never into a queue of writes; a new start supersedes what
// waits, and a discard drops it.
TEST(RecoveryWriter, MergesWhatComesDuringAWrite) {
    struct Row {
        const char* name;
        std::function<void(RecoveryWriter&)> whileBlocked;
        std::vector<Call> after;  // the calls behind the blocked first one
    };
    Chunks fifty;
    for (int i = 0; i < 50; ++i) fifty.push_back("e" + std::to_string(i));
    const Row rows[] = {
        {"fifty handovers, one append",
         [&](RecoveryWriter& w) {
             for (const std::string& e : fifty) w.HandOver(Edits(e));
         },
         {{"append", fifty}}},
        {"a new start supersedes what waits",
         [](RecoveryWriter& w) {
             w.HandOver(Edits("a"));
             w.HandOver(Fresh("base2"));
             w.HandOver(Edits("b"));
         },
         {{"replace", {"base2", "b"}}}},
        {"a discard drops what waits",
         [](RecoveryWriter& w) {
             w.HandOver(Edits("a"));
             w.Discard();
             w.HandOver(Edits("dropped: no copy to append to"));
         },
         {{"remove", {}}}},
        {"a new start after a discard",
         [](RecoveryWriter& w) {
             w.Discard();
             w.HandOver(Fresh("base3"));
         },
         {{"replace", {"base3"}}}},
        {"nothing", [](RecoveryWriter&) {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto log = std::make_shared<SinkLog>();
        {
            RecoveryWriter writer(std::make_unique<LoggingSink>(log));
            writer.HandOver(Edits("dropped: nothing started"));
            log->SetGate(true);
            writer.HandOver(Fresh("base"));
            log->WaitForWriteInside();
            row.whileBlocked(writer);
            log->SetGate(false);
            EXPECT_TRUE(writer.Flush());
        }
        std::vector<Call> expected{{"replace", {"base"}}};
        expected.insert(expected.end(), row.after.begin(), row.after.end());
        EXPECT_EQ(log->Calls(), expected);
    }
}

// A failed append is kept and tried again in front of what came since, on
// the next handover or Flush(), so no edit is lost or written out of order;
// Flush() tells whether it all got through.
TEST(RecoveryWriter, RetriesAFailedWrite) {
    auto log = std::make_shared<SinkLog>();
    RecoveryWriter writer(std::make_unique<LoggingSink>(log));
    writer.HandOver(Fresh("base"));
    EXPECT_TRUE(writer.Flush());
    log->FailAppends(1000);
    writer.HandOver(Edits("a"));
    EXPECT_FALSE(writer.Flush());
    writer.HandOver(Edits("b"));
    EXPECT_FALSE(writer.Flush());
    log->FailAppends(0);
    EXPECT_TRUE(writer.Flush());
    const std::vector<Call> calls = log->Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), (Call{"replace", {"base"}}));
    EXPECT_EQ(calls.back(), (Call{"append", {"a", "b"}}));
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_TRUE(calls[i] == (Call{"append", {"a"}}) || calls[i] == (Call{"append", {"a", "b"}}))
            << ::testing::PrintToString(calls[i]);
    }
}

// Done() answers without waiting, and a bounded flush waits no longer than
// its bound: nothing while a write is held inside the sink (a disk that does
// not answer), then whether it got through.
TEST(RecoveryWriter, DoneTellsWithoutWaiting) {
    auto log = std::make_shared<SinkLog>();
    RecoveryWriter writer(std::make_unique<LoggingSink>(log));
    EXPECT_EQ(writer.Done(), std::optional<bool>(true));
    log->SetGate(true);
    writer.HandOver(Fresh("base"));
    log->WaitForWriteInside();
    EXPECT_EQ(writer.Done(), std::nullopt);
    EXPECT_EQ(writer.Flush(std::chrono::milliseconds(50)), std::nullopt);
    log->SetGate(false);
    EXPECT_EQ(writer.Flush(std::chrono::seconds(60)), std::optional<bool>(true));
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(writer.Done(), std::optional<bool>(true));
    log->FailAppends(1);
    writer.HandOver(Edits("a"));
    std::optional<bool> done;
    while (!(done = writer.Done())) {
    }
    EXPECT_FALSE(*done);
}

// Ending the writer finishes what was handed over.
TEST(RecoveryWriter, EndingWritesWhatWasHandedOver) {
    auto log = std::make_shared<SinkLog>();
    {
        RecoveryWriter writer(std::make_unique<LoggingSink>(log));
        writer.HandOver(Fresh("base"));
        writer.HandOver(Edits("a"));
    }
    const std::vector<Call> calls = log->Calls();
    ASSERT_FALSE(calls.empty());
    Chunks written;
    for (const Call& call : calls)
        written.insert(written.end(), call.chunks.begin(), call.chunks.end());
    EXPECT_EQ(written, (Chunks{"base", "a"}));
}

}  // namespace
