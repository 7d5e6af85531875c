/*
 * Runs reader.nextRow() on a worker thread started in the constructor. The worker fills batches of
 * up to kBatchRows rows and queues at most kBatchesAhead of them in ready_ under mutex_. On the
 * caller's side, nextRow() hands out rows from current_ one by one and takes the next batch when
 * current_ runs out. Each side wakes the other through changed_.
 */
#include "platform/sheet_read_ahead.h"

namespace platform {

namespace {
constexpr size_t kBatchRows = 256;
constexpr size_t kBatchesAhead = 8;
}  // namespace

SheetReadAhead::SheetReadAhead(SpreadsheetReader& reader)
    : reader_(reader), progress_(reader.progress()), thread_([this] { read(); }) {}

SheetReadAhead::~SheetReadAhead() { stop(); }

void SheetReadAhead::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SheetReadAhead::read() {
    bool more = true;
    while (more) {
        std::vector<SheetRow> batch(kBatchRows);
        size_t n = 0;
        while (n < kBatchRows && (more = reader_.nextRow(&batch[n]))) ++n;
        batch.resize(n);
        progress_.store(reader_.progress(), std::memory_order_relaxed);
        std::unique_lock lock(mutex_);
        // The worker blocks while eight batches are waiting; stop_ set by stop() releases it and
        // ends the thread without queuing the batch.
        changed_.wait(lock, [this] { return stop_ || ready_.size() < kBatchesAhead; });
        if (stop_) return;
        if (n > 0) ready_.push_back(std::move(batch));
        // done_ is set once the reader returns false; an empty final batch is not queued.
        done_ = !more;
        lock.unlock();
        changed_.notify_all();
    }
}

bool SheetReadAhead::nextRow(SheetRow* row) {
    if (next_ >= current_.size()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_ || !ready_.empty(); });
        // With done_ set and nothing queued, the sheet is finished; stop() joins the worker before
        // the caller uses the reader again.
        if (ready_.empty()) {
            lock.unlock();
            stop();  // the reader is the caller's again
            return false;
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        next_ = 0;
        lock.unlock();
        changed_.notify_all();
    }
    *row = std::move(current_[next_++]);
    return true;
}

}  // namespace platform
