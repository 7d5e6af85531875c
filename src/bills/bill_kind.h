#pragma once

#include <QString>

namespace bills {

// What the four bill windows differ in, beyond their items.
struct BillKindInfo {
    QString kindName;           // NameDict.CheckTypeName / TypeFirstName
    QString windowName;         // class and object name of the entry window
    QString historyTable;       // one row per saved bill
    bool hasStatus = false;     // the table has 票据状态
    QString checkTitlesColumn;  // titles of the ticked check items
    QString newCaption;         // caption of a new bill
    QString closeQuestion;      // asked on close when the key item is filled
    QString closeCaption;
    QString savedNewMessage;    // shown after inserting a row
    QString savedEditMessage;   // shown after updating a row
    QString noTemplateMessage;  // print without a template

    static const BillKindInfo& receipt();
    static const BillKindInfo& express();
    static const BillKindInfo& exportInvoice();
    static const BillKindInfo& freightInvoice();
};

}  // namespace bills
