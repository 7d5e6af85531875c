/*
 * Holds the fixed BillKindInfo record for each of the four bill kinds: receipt, express slip,
 * export goods invoice and freight invoice. Each accessor builds its record once, as a
 * function-local static, and returns it by const reference, so every window of a kind shares one
 * record and may keep the reference. The braced lists fill the struct's fields by position, so
 * adding or reordering a field in bill_kind.h means updating all four lists in step.
 */
#include "bills/bill_kind.h"

namespace bills {

const BillKindInfo& BillKindInfo::receipt() {
    // The positional order is kind name, window name, history table, hasStatus, check-titles
    // column, new caption, close question, close caption, saved-new, saved-edit and no-template
    // messages.
    static const BillKindInfo k{
        QStringLiteral("普通发票收据"),
        QStringLiteral("TfmCheckReceipts"),
        QStringLiteral("DataCheckReceipt"),
        true,
        QStringLiteral("其他选项"),
        QStringLiteral("新单据-ID=-1"),
        QStringLiteral("是否保存该普通发票收据？"),
        QStringLiteral("关闭票据"),
        QStringLiteral("新普通发票收据保存成功！ "),
        QStringLiteral("普通发票收据修改保存成功（要修改成新普通发票收据请先点击【复制】按钮）！ "),
        QStringLiteral("请选择普通发票收据模板的类型!")};
    return k;
}

// Of the four kinds, only the express slip has hasStatus false. BillState::open therefore treats
// every express row it reopens as history.
const BillKindInfo& BillKindInfo::express() {
    static const BillKindInfo k{QStringLiteral("快递单"),
                                QStringLiteral("TfmCheckKDD"),
                                QStringLiteral("DataKDDTable"),
                                false,
                                QStringLiteral("其他选项"),
                                QStringLiteral("新快递单-ID=-1"),
                                QStringLiteral("是否保存该快递单？"),
                                QStringLiteral("关闭快递单"),
                                QStringLiteral("新快递单保存成功！ "),
                                QStringLiteral("快递单修改保存成功（要修改成新快递单请先点击【复制】按钮）！ "),
                                QStringLiteral("请选择快递单的类型!")};
    return k;
}

// This kind alone names its check-titles column 勾选项. Its saved-new and saved-edit messages are the
// same text, so an insert and an update read alike to the clerk.
const BillKindInfo& BillKindInfo::exportInvoice() {
    static const BillKindInfo k{QStringLiteral("出口商品发票"),
                                QStringLiteral("TfmCheckCKSP"),
                                QStringLiteral("DataCKSPTable"),
                                true,
                                QStringLiteral("勾选项"),
                                QStringLiteral("新出口商品发票-ID=-1"),
                                QStringLiteral("是否保存该单据？"),
                                QStringLiteral("关闭"),
                                QStringLiteral("【出口商品发票】填写保存成功！ "),
                                QStringLiteral("【出口商品发票】填写保存成功！ "),
                                QStringLiteral("请选择出口商品发票模板的类型!")};
    return k;
}

const BillKindInfo& BillKindInfo::freightInvoice() {
    // The new caption here is the same text as the receipt's. Only the window title set by the
    // caller tells the two kinds apart.
    static const BillKindInfo k{QStringLiteral("国际货运发票"),
                                QStringLiteral("TfmCheckIVIntel"),
                                QStringLiteral("DataCheckIntel"),
                                true,
                                QStringLiteral("其他选项"),
                                QStringLiteral("新单据-ID=-1"),
                                QStringLiteral("是否保存该国际货运发票？"),
                                QStringLiteral("关闭票据"),
                                QStringLiteral("新国际货运发票保存成功！ "),
                                QStringLiteral("国际货运发票修改保存成功（要修改成新国际货运发票请先点击【复制】按钮）！ "),
                                QStringLiteral("请选择国际货运发票模板的类型!")};
    return k;
}

}  // namespace bills
