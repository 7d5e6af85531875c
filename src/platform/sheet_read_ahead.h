#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/spreadsheet_reader.h"

namespace platform {

// Reads the rows of a sheet on a thread of its own while the caller stores
// the ones before: on two cores an import then takes as long as the slower
// of reading and storing instead of both. Each row is read as UTF-8 and
// turned into a Row on that thread too (what the caller needs of it, ready
// to store), so the caller's thread is left with the storing. The reader belongs to that
// thread until nextRow() has returned false or the read-ahead is destroyed.
template <class Row>
class SheetReadAhead {
  public:
    using Convert = std::function<void(const SheetRowUtf8& in, Row* out)>;
    SheetReadAhead(SpreadsheetReader& reader, Convert convert)
        : reader_(reader), convert_(std::move(convert)), progress_(reader.progress()), thread_([this] { read(); }) {}
    ~SheetReadAhead() { stop(); }  // stops reading and waits for the thread
    SheetReadAhead(const SheetReadAhead&) = delete;
    SheetReadAhead& operator=(const SheetReadAhead&) = delete;

    // As SpreadsheetReader::nextRow; after false the reader is the
    // caller's again (its error() tells why it ended).
    bool nextRow(Row* row) {
        if (next_ >= current_.size()) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return done_ || !ready_.empty(); });
            if (ready_.empty()) {
                lock.unlock();
                stop();  // the reader is the caller's again
                return false;
            }
            // The batch just used goes back for the next one, its rows'
            // memory with it.
            if (!current_.empty()) spare_.push_back(std::move(current_));
            current_ = std::move(ready_.front());
            ready_.pop_front();
            next_ = 0;
            lock.unlock();
            changed_.notify_all();
        }
        std::swap(*row, current_[next_++]);
        return true;
    }
    // How far reading has come, 0 to 1.
    double progress() const { return progress_.load(std::memory_order_relaxed); }

  private:
    static constexpr size_t kBatchRows = 256;
    static constexpr size_t kBatchesAhead = 8;

    void read() {
        bool more = true;
        SheetRowUtf8 in;
        while (more) {
            std::vector<Row> batch;
            {
                std::lock_guard lock(mutex_);
                if (!spare_.empty()) {
                    batch = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            batch.resize(kBatchRows);
            size_t n = 0;
            while (n < kBatchRows && (more = reader_.nextRowUtf8(&in))) convert_(in, &batch[n++]);
            batch.resize(n);
            progress_.store(reader_.progress(), std::memory_order_relaxed);
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || ready_.size() < kBatchesAhead; });
            if (stop_) return;
            if (n > 0) ready_.push_back(std::move(batch));
            done_ = !more;
            lock.unlock();
            changed_.notify_all();
        }
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    SpreadsheetReader& reader_;
    Convert convert_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Row>> ready_;
    std::vector<std::vector<Row>> spare_;
    std::vector<Row> current_;
    size_t next_ = 0;
    bool done_ = false;
    bool stop_ = false;
    std::atomic<double> progress_{0};
    std::thread thread_;
};

}  // namespace platform
