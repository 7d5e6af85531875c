#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace store {

class BulkStatement;

// Steps a query on a thread of its own and hands its rows over as UTF-8
// texts in batches, so that reading overlaps with what the caller does with
// the rows (an export spends a tenth of its time reading). The statement
// and its connection belong to that thread until the prefetch is
// destroyed; nothing else may use them meanwhile.
class RowPrefetch {
  public:
    struct Batch {
        int columns = 0;
        std::string text;            // every cell, one after another
        std::vector<size_t> ends;    // end of each cell in text
        size_t rows() const { return columns ? ends.size() / size_t(columns) : 0; }
        // The cells of row r, into cells (resized to the column count).
        void row(size_t r, std::vector<std::string_view>* cells) const;
    };

    explicit RowPrefetch(BulkStatement& query);
    ~RowPrefetch();  // stops reading and waits for the thread
    RowPrefetch(const RowPrefetch&) = delete;
    RowPrefetch& operator=(const RowPrefetch&) = delete;

    // The next batch; false after the last (then error() tells whether the
    // query ended on an error).
    bool next(Batch* batch);
    QString error() const;

  private:
    void read();

    BulkStatement& query_;
    const int columns_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;
    bool done_ = false;
    bool stop_ = false;
    QString error_;
    std::thread thread_;
};

}  // namespace store
