/*
 * Hands journal batches from the caller's thread to one writing thread. Callers change the waiting
 * state under the mutex and raise `requested_`; Run() takes all of it at once, calls the sink with
 * the mutex released, then sets `completed_` to the number it had taken. Flush() and Done()
 * compare the two counters.
 */
#include "recovery/recovery_writer.h"

#include <utility>

namespace palvero {
namespace {

void AppendChunks(RecoveryBatch& to, RecoveryBatch&& from) {
    for (std::string& chunk : from.chunks) to.chunks.push_back(std::move(chunk));
}

}  // namespace

// `thread_` is the last member declared, so everything Run() uses is constructed before it starts.
RecoveryWriter::RecoveryWriter(std::unique_ptr<RecoverySink> sink)
    : sink_(std::move(sink)), thread_([this] { Run(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RecoveryWriter::HandOver(RecoveryBatch batch) {
    if (batch.empty()) return;
    {
        const std::lock_guard lock(mutex_);
        if (batch.fresh) {
            // Everything still waiting is superseded.
            inbox_ = std::move(batch);
            retry_ = {};
            remove_ = false;
            appending_ = true;
        } else if (appending_) {
            // Chunks added to a waiting fresh batch leave its flag set, so they all go out in one
            // Replace().
            AppendChunks(inbox_, std::move(batch));
        } else {
            return;
        }
        ++requested_;
    }
    wake_.notify_one();
}

void RecoveryWriter::Discard() {
    {
        const std::lock_guard lock(mutex_);
        inbox_ = {};
        retry_ = {};
        appending_ = false;
        remove_ = true;
        ++requested_;
    }
    wake_.notify_one();
}

bool RecoveryWriter::Flush() {
    std::unique_lock lock(mutex_);
    // Flush() takes a number of its own: with `requested_` at 7 it waits for 8, which a pass
    // already running cannot report.
    const std::uint64_t target = ++requested_;
    retryNow_ = true;
    wake_.notify_one();
    done_.wait(lock, [&] { return completed_ >= target; });
    return !failed_;
}

std::optional<bool> RecoveryWriter::Flush(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = ++requested_;
    retryNow_ = true;
    wake_.notify_one();
    // Running out of time cancels nothing; the work stays with the thread.
    if (!done_.wait_for(lock, bound, [&] { return completed_ >= target; })) return std::nullopt;
    return !failed_;
}

std::optional<bool> RecoveryWriter::Done() const {
    const std::lock_guard lock(mutex_);
    if (completed_ < requested_ || HasWork()) return std::nullopt;
    return !failed_;
}

bool RecoveryWriter::HasWork() const {
    // `retry_` is left out on purpose: counting it would make Run() repeat a failing write without
    // pause.
    return !inbox_.empty() || remove_ || retryNow_;
}

void RecoveryWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || HasWork(); });
        // Read before the mutex is released, so a stop requested during a write still gets one
        // more pass for what came meanwhile.
        const bool stopping = stop_;
        RecoveryBatch batch;
        if (inbox_.fresh || retry_.empty()) {
            batch = std::move(inbox_);
        } else {
            // The failed chunks go first to keep the journal's order, and their batch's flag
            // decides between Replace() and Append().
            batch = std::move(retry_);
            AppendChunks(batch, std::move(inbox_));
        }
        inbox_ = {};
        retry_ = {};
        const bool remove = std::exchange(remove_, false);
        const bool flushing = std::exchange(retryNow_, false);
        const std::uint64_t target = requested_;
        lock.unlock();

        bool removed = true;
        if (remove) removed = sink_->Remove();
        bool written = true;
        if (!batch.empty()) {
            written = batch.fresh ? sink_->Replace(batch.chunks) : sink_->Append(batch.chunks);
        } else if (flushing && !remove) {
            written = sink_->Keep();
        }

        lock.lock();
        // Kept for another attempt unless something newer replaces it.
        if (!written && !inbox_.fresh && !remove_) retry_ = std::move(batch);
        failed_ = !removed || !written;
        completed_ = target;
        done_.notify_all();
        if (stopping) return;
    }
}

}  // namespace palvero
