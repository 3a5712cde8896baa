#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recovery/recovery_batch.h"

namespace palvero {

// Where the writer puts a journal: its file, or a test's stand-in.
class RecoverySink {
public:
    virtual ~RecoverySink() = default;
    // Puts `chunks` in place of the whole copy and makes it durable; on
    // failure leaves the copy as it was and says false.
    virtual bool Replace(const std::vector<std::string>& chunks) = 0;
    // Appends `chunks` to the copy and makes them durable; on failure leaves
    // the copy as it was, as far as the file system lets it, and says false.
    virtual bool Append(const std::vector<std::string>& chunks) = 0;
    // Removes the copy; true when it is gone.
    virtual bool Remove() = 0;
    // Makes sure the copy written so far is still there, when asked to make
    // everything durable with nothing new to write; true when it is.
    virtual bool Keep() { return true; }
};

// Writes a recovery journal on a thread of its own, so that the user
// interface never waits for the disk. Batches handed over while a write runs
// are merged into the next write, however many there are: one write and one
// sync for all of them. A write that fails is tried again, with whatever
// came since, on the next handover or Flush(); a batch that starts afresh
// makes it moot.
class RecoveryWriter {
public:
    explicit RecoveryWriter(std::unique_ptr<RecoverySink> sink);
    // Finishes what was handed over (a last attempt), then stops.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // Takes the batch for the next write and returns at once. A batch that
    // does not start afresh is dropped while there is no copy to append to
    // (at start and after Discard()).
    void HandOver(RecoveryBatch batch);
    // Drops whatever is not written yet and removes the copy; returns at once.
    void Discard();
    // Blocks until everything handed over (or discarded) so far is done;
    // true when it all reached the disk.
    bool Flush();
    // The same, waiting no longer than `bound`: nothing when it ran out.
    std::optional<bool> Flush(std::chrono::milliseconds bound);
    // Without blocking: nothing while handed-over work is still being done,
    // otherwise whether it all reached the disk. For a caller that must not
    // sleep while it waits.
    std::optional<bool> Done() const;

private:
    void Run();
    bool HasWork() const;

    std::unique_ptr<RecoverySink> sink_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    RecoveryBatch inbox_;
    RecoveryBatch retry_;  // a write that failed, kept for the next attempt
    bool appending_ = false;
    bool remove_ = false;
    bool retryNow_ = false;
    bool stop_ = false;
    bool failed_ = false;
    std::uint64_t requested_ = 0;
    std::uint64_t completed_ = 0;
    std::thread thread_;
};

}  // namespace palvero
