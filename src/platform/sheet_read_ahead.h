#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/spreadsheet_reader.h"

namespace platform {

// Reads the rows of a sheet on a thread of its own while the caller stores
// the ones before: on two cores an import then takes as long as the slower
// of reading and storing instead of both. The reader belongs to that thread
// until nextRow() has returned false or the read-ahead is destroyed.
class SheetReadAhead {
  public:
    explicit SheetReadAhead(SpreadsheetReader& reader);
    ~SheetReadAhead();  // stops reading and waits for the thread
    SheetReadAhead(const SheetReadAhead&) = delete;
    SheetReadAhead& operator=(const SheetReadAhead&) = delete;

    // As SpreadsheetReader::nextRow; after false the reader is the
    // caller's again (its error() tells why it ended).
    bool nextRow(SheetRow* row);
    // How far reading has come, 0 to 1.
    double progress() const { return progress_.load(std::memory_order_relaxed); }

  private:
    void read();
    void stop();

    SpreadsheetReader& reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<SheetRow>> ready_;
    std::vector<SheetRow> current_;
    size_t next_ = 0;
    bool done_ = false;
    bool stop_ = false;
    std::atomic<double> progress_{0};
    std::thread thread_;
};

}  // namespace platform
