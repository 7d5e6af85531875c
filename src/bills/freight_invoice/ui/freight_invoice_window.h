#pragma once

#include "bills/ui/line_amount_form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace bills::freight_invoice::ui {

// The international freight invoice: the own company as payee bills a
// customer for up to six charge lines; the total in figures, in capital
// words and digit by digit in eleven boxes. The form TfmCheckIVIntel.
class FreightInvoiceWindow : public bills::ui::LineAmountForm {
    Q_OBJECT

public:
    explicit FreightInvoiceWindow(bills::ui::BillContext context, QWidget* parent = nullptr);

    // The payee block (own side) and the customer name from a contact.
    void setReceiver(const contacts::TPerson& p);
    void setSender(const contacts::TPerson& p);

    // The pick list over a free item.
    void beginFreeItem(int n);
    void finishFreeItem();

protected:
    std::vector<ItemDecl> itemDecls() const override;
    void buildOptions(QHBoxLayout* bar) override;
    void clearBillValues() override;
    void writeColumns(BillRow& row) override;
    void readColumns(const BillRow& row) override;
    void setOwnSide(const contacts::TPerson& p) override { setReceiver(p); }
    void setCounterParty(const contacts::TPerson& p) override { setSender(p); }
    QString counterPartyName() const override;
    QString pickZoneAnchor(bool ownSide) const override;
    QString counterPartyTitle() const override { return QStringLiteral("选取付款人/顾客"); }
    QString ownSideTitle() const override { return QStringLiteral("选取收款人及银行账户"); }
    void fillCounterPartyForSave(contacts::TPerson& p) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireItems();
    void fillListOnEntry(QComboBox* combo);

    QComboBox* fetchCode_ = nullptr;
    QString freeItem_;
};

}  // namespace bills::freight_invoice::ui
