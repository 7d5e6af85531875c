#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "bills/bill_kind.h"

namespace bills::history {

// A text filter on one or more columns: a row matches when any of the
// columns matches the filter's text.
struct PartyFilter {
    QString objectName;      // filterSKR, filterOutComp, filterHetongHao
    QString label;           // "客户单位："
    QStringList columns;     // 顾客名称 / 收件单位 + 收件联系人 ...
    // "选" beside the filter: address book unit type and title; empty: none.
    QString pickUnitType;
    QString pickTitle;
    // Leaving the filter opens the address book on this unit type / title
    // (express slips); empty: leaving looks up a "%" mnemonic code when
    // mnemonicOnExit is set.
    QString exitPickUnitType;
    QString exitPickTitle;
    bool mnemonicOnExit = false;
    bool mnemonicOnEnter = false;  // Enter puts the contact of the typed code in
    bool enterMovesToQuery = false;
    QString hint;
};

// Everything in which the four history windows differ.
struct HistoryKind {
    const BillKindInfo* bill = nullptr;
    QString windowName;  // ReceiptHistoryWindow
    QString caption;     // "收据及发票查询"
    QString table;       // identifiers below are all from this file

    QString numberColumn;  // 票据编号 / 快递单号
    QString numberLabel;
    bool numberList = false;  // entering the filter fills it with the table's numbers

    std::vector<PartyFilter> parties;

    // Template filter: object name (empty: none); filled when entered, or
    // at creation with an empty first entry (express slips, where a change
    // also runs the query).
    QString templateFilter;
    bool templateListAtCreation = false;
    // Status filter (export invoices): object name, empty: none.
    QString statusFilter;

    QString dateColumn;
    QString dateLabel;

    QString amountColumn;      // the amount whose numbers are filtered / summed
    bool amountFilter = false;
    QString totalLabel;        // "金额汇总:￥"; empty: no total shown
    int rowWarningLimit = 0;   // more rows give rowWarningText (0: never)
    QString rowWarningText;

    bool canVoid = false;
    bool statusColours = false;
    bool editable = false;
    QString dblOpenKey;        // Config.ini [Config] key of "双击打开"

    QString exportCaption;     // + today as yyyy-MM-dd
    QString deleteWord;        // object word of the delete question
    // What "全 部(&A)" also empties beyond number, date, customer, amounts.
    bool allClearsTemplate = false;
    bool allClearsStatus = false;

    bool expressExtras = false;  // 补录入单号, 补录备注, 网上查单
    bool preEntry = false;       // 领用联号票据

    static const HistoryKind& receipts();
    static const HistoryKind& express();
    static const HistoryKind& exportInvoice();
    static const HistoryKind& freightInvoice();
    // The history of a bill kind's entry window (by its window name);
    // nullptr for unknown names.
    static const HistoryKind* forBillWindow(const QString& windowName);
};

// Names the code composes into SQL.
inline const QString kKeyColumn = QStringLiteral("流水号");
inline const QString kTemplateColumn = QStringLiteral("模板种类");
inline const QString kStatusColumn = QStringLiteral("票据状态");
inline const QString kStatusVoid = QStringLiteral("作废");
inline const QString kStatusUsed = QStringLiteral("已用");
inline const QString kStatusUnused = QStringLiteral("未用");

}  // namespace bills::history
