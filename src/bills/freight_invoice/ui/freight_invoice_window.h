#pragma once

#include "bills/freight_invoice/freight_invoice_logic.h"
#include "bills/ui/bill_form_frame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace bills::freight_invoice::ui {

// The international freight invoice: the own company as payee bills a
// customer for up to six charge lines; the total in figures, in capital
// words and digit by digit in eleven boxes. The form TfmCheckIVIntel.
class FreightInvoiceWindow : public bills::ui::BillFormFrame {
    Q_OBJECT

public:
    explicit FreightInvoiceWindow(bills::ui::BillContext context, QWidget* parent = nullptr);

    // The payee block (own side) and the customer name from a contact.
    void setReceiver(const contacts::TPerson& p);
    void setSender(const contacts::TPerson& p);

    // Sets the total and everything derived from it.
    void setJEXX(const QString& totalText);
    // The sum of the six line amounts in cents; nothing when one is not a number.
    std::optional<Cents> SumAllJE();
    void setMoneyName(const QString& name);
    QString getMoneyCode();
    QString moneyName() const { return moneyName_; }
    // Quantity × price of line n into its amount, then the amount step.
    void lineQuantityPriceStep(int n);
    // The amount of line n into its text, then the total.
    void lineAmountStep(int n);
    void beginLineAmountEntry(int n);
    // Typing the total directly (only while the line items are hidden).
    bool beginTotalEntry(const QString& enteredItem);
    void finishTotalEntry();
    // The pick list over a free item.
    void beginFreeItem(int n);
    void finishFreeItem();
    void fillDateItems() override;
    void applyDateVisibility();

    QCheckBox* option(const QString& name) const;
    QComboBox* optionList(const QString& name) const;

protected:
    std::vector<ItemDecl> itemDecls() const override;
    void buildOptions(QHBoxLayout* bar) override;
    QString optionKey(const QString& controlName) const override;
    void clearBillValues() override;
    bool savePreCheck() override;
    bool savePreconditions() override;
    void writeColumns(BillRow& row) override;
    void readColumns(const BillRow& row) override;
    bool keyItemFilled() const override;
    void afterOptionsLoaded() override;
    void afterTemplateLoaded() override;
    QString moneyCodeForPrint() override { return getMoneyCode(); }
    QString savedDateColumn() const override { return QStringLiteral("出票日期"); }
    void finishPendingEntry() override;
    void setOwnSide(const contacts::TPerson& p) override { setReceiver(p); }
    void setCounterParty(const contacts::TPerson& p) override { setSender(p); }
    QString counterPartyName() const override;
    QString counterPartyTitle() const override { return QStringLiteral("选取付款人/顾客"); }
    QString ownSideTitle() const override { return QStringLiteral("选取收款人及银行账户"); }
    void fillCounterPartyForSave(contacts::TPerson& p) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool savedItem(const QString& itemName) const override;

private:
    void wireItems();
    void rerunAmounts(bool lines);
    void writeCapitalBoxes(const std::array<QString, 11>& boxes);
    void fillListOnEntry(QComboBox* combo);
    QLineEdit* edit(const QString& name) const;
    ItemValues itemValues() const;
    void refuseLine(int n, const QString& message);

    QComboBox* fetchCode_ = nullptr;
    QString freeItem_;
    QString moneyName_ = QStringLiteral("人民币");
    QString moneyCode_;
    bool moneyCodeCached_ = false;
    QString lastTotalText_;
    bool lastTotalValid_ = false;
    bool inLineStep_ = false;
};

}  // namespace bills::freight_invoice::ui
