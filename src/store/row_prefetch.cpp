/*
 * Reads a BulkStatement's rows on a worker thread and queues them as batches of up to 512 rows,
 * each packed into one string with cell end offsets. At most four batches wait at a time. One
 * mutex and one condition variable serve both the reader and next().
 */
#include "store/row_prefetch.h"

#include "store/bulk_statement.h"

namespace store {

namespace {
constexpr size_t kBatchRows = 512;
constexpr size_t kBatchesAhead = 4;
}  // namespace

void RowPrefetch::Batch::row(size_t r, std::vector<std::string_view>* cells) const {
    cells->resize(size_t(columns));
    size_t i = r * size_t(columns);
    // Cells lie back to back, so each starts where the one before ended; with 3 columns, row 2
    // starts at ends[5].
    size_t from = i == 0 ? 0 : ends[i - 1];
    for (int c = 0; c < columns; ++c, ++i) {
        (*cells)[size_t(c)] = std::string_view(text.data() + from, ends[i] - from);
        from = ends[i];
    }
}

// thread_ is declared last, so columns_, the mutex and the queue exist before read() starts.
RowPrefetch::RowPrefetch(BulkStatement& query)
    : query_(query), columns_(query.columnCount()), thread_([this] { read(); }) {}

RowPrefetch::~RowPrefetch() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RowPrefetch::read() {
    bool more = true;
    while (more) {
        Batch b;
        b.columns = columns_;
        b.ends.reserve(kBatchRows * size_t(columns_));
        for (size_t r = 0; r < kBatchRows && (more = query_.next()); ++r) {
            for (int c = 0; c < columns_; ++c) {
                b.text += query_.utf8(c);
                b.ends.push_back(b.text.size());
            }
        }
        std::unique_lock lock(mutex_);
        // Holds the reader while four batches wait; stop_ set by the destructor also wakes it.
        changed_.wait(lock, [this] { return stop_ || ready_.size() < kBatchesAhead; });
        if (stop_) return;
        if (!b.ends.empty()) ready_.push_back(std::move(b));
        if (!more) {
            done_ = true;
            error_ = query_.lastError();
        }
        lock.unlock();
        changed_.notify_all();
    }
}

bool RowPrefetch::next(Batch* batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ || !ready_.empty(); });
    if (ready_.empty()) return false;
    *batch = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return true;
}

QString RowPrefetch::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace store
