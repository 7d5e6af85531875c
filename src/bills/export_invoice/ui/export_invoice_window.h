#pragma once

#include "bills/amount_sheet.h"
#include "bills/export_invoice/export_invoice_logic.h"
#include "bills/ui/bill_form_frame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace bills::export_invoice::ui {

// The export goods invoice: a seller and a buyer, shipping and trade data,
// seven goods lines, totals in a foreign currency and in RMB converted at
// the invoice's exchange rate. The form TfmCheckCKSP.
class ExportInvoiceWindow : public bills::ui::BillFormFrame {
    Q_OBJECT

public:
    explicit ExportInvoiceWindow(bills::ui::BillContext context, QWidget* parent = nullptr);

    // The buyer (receiver) and seller (sender) blocks from a contact.
    void setReceiver(const contacts::TPerson& p);
    void setSender(const contacts::TPerson& p);

    // Quantity × price of line n into its sales amount, then the totals.
    // left: the field just left, emptied when its value is refused.
    void lineStep(int n, QLineEdit* left = nullptr);
    // The FOB value of line n was left.
    void fobStep(int n);
    // Every total again from the lines; false (and nothing changed) when a
    // total would leave the accepted range.
    bool recomputeTotals();
    // The currency chosen in the option bar.
    void currencyChanged(const QString& name);
    // Text typed into the option bar's rate.
    void rateTyped(const QString& text);

    QString moneyCode() { return getMoneyCode(); }
    QLineEdit* rateEdit() const { return rateEdit_; }

    // "保存(&S)" and "复制(&C)" of this form.
    bool btSaveCheckClick();
    void btSaveAsClick();

protected:
    std::vector<ItemDecl> itemDecls() const override;
    void buildOptions(QHBoxLayout* bar) override;
    void clearBillValues() override;
    bool savePreconditions() override;
    void writeColumns(BillRow& row) override;
    void readColumns(const BillRow& row) override;
    bool keyItemFilled() const override;
    void afterOptionsLoaded() override;
    void afterTemplateLoaded() override;
    QString moneyCodeForPrint() override { return getMoneyCode(); }
    // The invoice number stays after "打印并保存".
    QString nextBillClears() const override { return QString(); }
    QString savedDateColumn() const override { return QStringLiteral("出票日期"); }
    void setOwnSide(const contacts::TPerson& p) override { setSender(p); }
    void setCounterParty(const contacts::TPerson& p) override { setReceiver(p); }
    QString counterPartyName() const override;
    QString counterPartyTitle() const override { return QStringLiteral("选取购货方单位"); }
    QString ownSideTitle() const override { return QStringLiteral("选取销货方单位"); }
    QString pickZoneAnchor(bool ownSide) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool savedItem(const QString& itemName) const override;

private:
    void wireItems();
    void customizeToolbar();
    QLineEdit* edit(const QString& name) const;
    void fillListOnEntry(QComboBox* combo);
    void buyerTextChanged(const QString& text);
    void companyChosen(bool seller, const QString& name);
    void rememberRate();
    ItemValues itemValues() const;
    void applyTotals(const AmountSheet::ForeignTotals& t);

    AmountSheet sheet_;
    QLineEdit* rateEdit_ = nullptr;
    bool inTotals_ = false;
};

}  // namespace bills::export_invoice::ui
