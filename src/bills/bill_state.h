#pragma once

#include <QString>

// Where the bill a window shows stands against its history table, and how
// the window's commands move it. One small value type, so every command
// agrees on what "saved" and "history" mean.
namespace bills {

class BillState {
public:
    enum class Phase {
        New,         // not in the table yet (id -1)
        Edited,      // a stored bill changed since: the next save updates its row
        Saved,       // as stored
        History,     // a used or void bill reopened: never saved over
        PreEntered,  // a number entered in advance, reopened: the next save fills its row
    };

    Phase phase() const { return phase_; }
    int billId() const { return id_; }
    // No change to store (a history bill only until it is changed).
    bool isSaved() const { return phase_ == Phase::Saved || (phase_ == Phase::History && !changed_); }
    bool isHistory() const { return phase_ == Phase::History; }

    // "新建", "复制", a bill filled in for the window (the batch list): a new bill.
    void newBill();
    // A change by the clerk, or another template.
    void edit();
    // A row put back into the window: used or void rows are history, so is
    // any row of a kind whose table keeps no status; a number entered in
    // advance ("未用" or no status yet) stays open to be filled.
    void open(int billId, const QString& status, bool kindHasStatus);
    // The row could not be read: a kind without status shows it as history
    // anyway (the window's values are not that row's); otherwise nothing changes.
    void openFailed(int billId, bool kindHasStatus);
    // A history bill is to be saved as a new one ("另存为新单据吗？" answered yes).
    void saveAsNew();
    // The row was written under that id.
    void saved(int billId);

    static QString phaseName(Phase p);

private:
    Phase phase_ = Phase::New;
    int id_ = -1;
    bool changed_ = false;  // a history bill was changed on screen
};

}  // namespace bills
