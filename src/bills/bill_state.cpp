/*
 * Carries out BillState's commands. Each one rewrites phase_, id_ and changed_ together, so
 * isSaved and isHistory always read one consistent state.
 */
#include "bills/bill_state.h"

namespace bills {

void BillState::newBill() {
    phase_ = Phase::New;
    id_ = -1;
    changed_ = false;
}

void BillState::edit() {
    // Only Saved turns into Edited. A History bill keeps its phase and only records the change,
    // and New, Edited and PreEntered stay as they are.
    if (phase_ == Phase::Saved) phase_ = Phase::Edited;
    else if (phase_ == Phase::History) changed_ = true;
}

void BillState::open(int billId, const QString& status, bool kindHasStatus) {
    if (billId <= 0) {
        newBill();
        return;
    }
    id_ = billId;
    changed_ = false;
    // For example, with status kept, "未用" or an empty status gives PreEntered and "作废" gives
    // History. A kind without status always gives History.
    const bool used = kindHasStatus ? !status.isEmpty() && status != QStringLiteral("未用") : true;
    phase_ = used ? Phase::History : Phase::PreEntered;
}

void BillState::openFailed(int billId, bool kindHasStatus) {
    // A kind with status, or an id of 0 or less, leaves the state as it was.
    if (kindHasStatus || billId <= 0) return;
    id_ = billId;
    changed_ = false;
    phase_ = Phase::History;
}

void BillState::saveAsNew() {
    // Only a history bill is reset to a new one (id -1). In any other phase the call does nothing.
    if (phase_ == Phase::History) newBill();
}

void BillState::saved(int billId) {
    id_ = billId;
    changed_ = false;
    phase_ = Phase::Saved;
}

QString BillState::phaseName(Phase p) {
    switch (p) {
        case Phase::New: return QStringLiteral("new");
        case Phase::Edited: return QStringLiteral("edited");
        case Phase::Saved: return QStringLiteral("saved");
        case Phase::History: return QStringLiteral("history");
        case Phase::PreEntered: return QStringLiteral("pre-entered");
    }
    return {};
}

}  // namespace bills
