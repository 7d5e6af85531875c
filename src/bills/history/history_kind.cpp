/*
 * Builds the four fixed history-window descriptions, each once on first call, and hands out
 * references that stay valid for the rest of the program. Each description ties a bill kind to its
 * table, to the columns and labels its filters use, and to the features it turns on. Fields left
 * at their defaults switch a feature off. Receipts, export invoices and freight invoices share one
 * helper that builds the single-column customer filter. forBillWindow maps an entry window's name
 * back to its history description by checking the four in a fixed order.
 */
#include "bills/history/history_kind.h"

namespace bills::history {

namespace {

// Unit types handed to the address-book picker; shared so that every kind uses the same spelling.
const QString kCounterParties = QStringLiteral("往来单位");
const QString kOwnCompanies = QStringLiteral("我方单位");
// Hint shown beside every filter built by customer(); the express filters are built by hand and
// get no hint.
const QString kMnemonicHint = QStringLiteral("支持简码输入（%+简码）");

// The shared customer filter always has the object name filterSKR, the counterparty picker and a
// mnemonic lookup on Enter. Only the exit lookup varies: freight invoices pass false, receipts and
// export invoices pass true. No exit picker is set, so leaving the filter depends only on
// mnemonicOnExit.
PartyFilter customer(const QString& label, const QString& column, const QString& pickTitle, bool mnemonicOnExit) {
    PartyFilter f;
    f.objectName = QStringLiteral("filterSKR");
    f.label = label;
    f.columns = {column};
    f.pickUnitType = kCounterParties;
    f.pickTitle = pickTitle;
    f.mnemonicOnExit = mnemonicOnExit;
    f.mnemonicOnEnter = true;
    f.hint = kMnemonicHint;
    return f;
}

}  // namespace

const HistoryKind& HistoryKind::receipts() {
    // A function-local static initialised by a lambda is built once, even under concurrent first
    // calls. Its address never changes, so holders such as HistoryListModel can keep a reference
    // to it.
    static const HistoryKind k = [] {
        HistoryKind h;
        h.bill = &BillKindInfo::receipt();
        h.windowName = QStringLiteral("TfmSearch_Receipts");
        h.caption = QStringLiteral("收据及发票查询");
        h.table = QStringLiteral("DataCheckReceipt");
        h.numberColumn = QStringLiteral("票据编号");
        h.numberLabel = QStringLiteral("票据编号：");
        h.numberList = true;
        // Receipts is the only kind with editable set, and one of the two kinds (with export
        // invoices) that can void rows and colour them by status.
        h.parties = {customer(QStringLiteral("客户单位："), QStringLiteral("顾客名称"), QStringLiteral("选择购货单位"), true)};
        h.templateFilter = QStringLiteral("filterTypeName");
        h.dateColumn = QStringLiteral("出票日期");
        h.dateLabel = QStringLiteral("开票日期：");
        h.amountColumn = QStringLiteral("合计金额");
        h.amountFilter = true;
        h.totalLabel = QStringLiteral("金额汇总:￥");
        h.canVoid = true;
        h.statusColours = true;
        h.editable = true;
        h.dblOpenKey = QStringLiteral("ZPView_DBLOPEN");
        h.exportCaption = QStringLiteral("普通发票收据历史开票");
        h.deleteWord = QStringLiteral("普通发票收据");
        return h;
    }();
    return k;
}

const HistoryKind& HistoryKind::express() {
    static const HistoryKind k = [] {
        HistoryKind h;
        h.bill = &BillKindInfo::express();
        h.windowName = QStringLiteral("TfmSearch_KDD");
        h.caption = QStringLiteral("快递单查询");
        h.table = QStringLiteral("DataKDDTable");
        h.numberColumn = QStringLiteral("快递单号");
        h.numberLabel = QStringLiteral("快递单号：");
        // Express slips have two party filters, each matching either of two columns. The
        // receiver's button picks among own companies, but leaving it picks among counterparties.
        // Neither filter uses mnemonicOnExit; the exit picker takes its place.
        PartyFilter receiver;
        receiver.objectName = QStringLiteral("filterSKR");
        receiver.label = QStringLiteral("收件人或单位：");
        receiver.columns = {QStringLiteral("收件单位"), QStringLiteral("收件联系人")};
        receiver.pickUnitType = kOwnCompanies;
        receiver.pickTitle = QStringLiteral("选择寄件单位");
        receiver.exitPickUnitType = kCounterParties;
        receiver.exitPickTitle = QStringLiteral("选择收件单位");
        receiver.mnemonicOnEnter = true;
        PartyFilter sender;
        sender.objectName = QStringLiteral("filterOutComp");
        sender.label = QStringLiteral("寄件人或单位：");
        sender.columns = {QStringLiteral("寄件单位"), QStringLiteral("寄件联系人")};
        sender.pickUnitType = kCounterParties;
        sender.pickTitle = QStringLiteral("选择发件单位");
        sender.exitPickUnitType = kCounterParties;
        sender.exitPickTitle = QStringLiteral("选择发件单位");
        sender.mnemonicOnEnter = true;
        h.parties = {receiver, sender};
        h.templateFilter = QStringLiteral("filterTemplate");
        // The template list is filled at creation, and "全 部" also clears it; express is the only
        // kind with these two flags.
        h.templateListAtCreation = true;
        h.dateColumn = QStringLiteral("寄件日期");
        h.dateLabel = QStringLiteral("寄件日期：");
        // Express has no amountFilter, yet its totalLabel is set, so the summary still sums 总费用.
        h.amountColumn = QStringLiteral("总费用");
        h.totalLabel = QStringLiteral("总费用汇总:￥");
        h.dblOpenKey = QStringLiteral("KDDView_DBLOPEN");
        h.exportCaption = QStringLiteral("快递单历史开票");
        h.deleteWord = QStringLiteral("快递单");
        h.allClearsTemplate = true;
        h.expressExtras = true;
        return h;
    }();
    return k;
}

const HistoryKind& HistoryKind::exportInvoice() {
    static const HistoryKind k = [] {
        HistoryKind h;
        h.bill = &BillKindInfo::exportInvoice();
        h.windowName = QStringLiteral("TfmSearch_CKSP");
        h.caption = QStringLiteral("出口商品发票查询");
        h.table = QStringLiteral("DataCKSPTable");
        h.numberColumn = QStringLiteral("票据编号");
        h.numberLabel = QStringLiteral("票据编号：");
        h.numberList = true;
        // The contract filter has no picker, no mnemonic lookup and no hint; Enter only moves on
        // to the query.
        PartyFilter contract;
        contract.objectName = QStringLiteral("filterHetongHao");
        contract.label = QStringLiteral("合同号码：");
        contract.columns = {QStringLiteral("合同号码")};
        contract.enterMovesToQuery = true;
        h.parties = {customer(QStringLiteral("购方单位："), QStringLiteral("购方单位"), QStringLiteral("选择购货单位"), true),
                     contract};
        // Export invoices are the only kind with a status filter and no template filter. They set
        // no totalLabel, so their summary total is the constant 0.
        h.statusFilter = QStringLiteral("cbStates");
        h.dateColumn = QStringLiteral("出票日期");
        h.dateLabel = QStringLiteral("开票日期：");
        h.amountColumn = QStringLiteral("金额合计");
        h.amountFilter = true;
        // Rows above 5000 trigger rowWarningText; the other kinds leave the limit at 0.
        h.rowWarningLimit = 5000;
        h.rowWarningText = QStringLiteral("发票资料数目已经超出5000条，为了保证查询性能，请按月导出并清理！");
        h.canVoid = true;
        h.statusColours = true;
        h.dblOpenKey = QStringLiteral("ZPView_DBLOPEN");
        h.exportCaption = QStringLiteral("出口商品发票历史开票");
        h.deleteWord = QStringLiteral("出口商品发票");
        h.allClearsStatus = true;
        h.preEntry = true;
        return h;
    }();
    return k;
}

const HistoryKind& HistoryKind::freightInvoice() {
    static const HistoryKind k = [] {
        HistoryKind h;
        h.bill = &BillKindInfo::freightInvoice();
        h.windowName = QStringLiteral("TfmSearch_IVIntel");
        h.caption = QStringLiteral("国际货运发票查询");
        h.table = QStringLiteral("DataCheckIntel");
        h.numberColumn = QStringLiteral("票据编号");
        h.numberLabel = QStringLiteral("票据编号：");
        h.numberList = true;
        // Freight invoices turn off the exit lookup and leave canVoid, statusColours and editable
        // at false.
        h.parties = {customer(QStringLiteral("客户单位："), QStringLiteral("顾客名称"), QStringLiteral("选择付款单位"), false)};
        h.templateFilter = QStringLiteral("filterTypeName");
        h.dateColumn = QStringLiteral("出票日期");
        h.dateLabel = QStringLiteral("开票日期：");
        h.amountColumn = QStringLiteral("合计金额");
        h.amountFilter = true;
        h.totalLabel = QStringLiteral("金额汇总:￥");
        h.dblOpenKey = QStringLiteral("ZPView_DBLOPEN");
        h.exportCaption = QStringLiteral("国际货运发票历史开票");
        h.deleteWord = QStringLiteral("国际货运发票");
        return h;
    }();
    return k;
}

// Compares against the bill kind's entry-window name, not the history's own windowName. The first
// match in the order receipts, express, export, freight wins, and kinds are built lazily up to
// that point. Every kind sets bill, so the dereference has a target.
const HistoryKind* HistoryKind::forBillWindow(const QString& windowName) {
    for (const HistoryKind* k : {&receipts(), &express(), &exportInvoice(), &freightInvoice()})
        if (k->bill->windowName == windowName) return k;
    return nullptr;
}

}  // namespace bills::history
