#pragma once

#include <memory>

#include "bills/ui/bill_form_frame.h"
#include "printing/amount_words.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QSpinBox;
class QTableView;

namespace grid {
class ListModel;
class GridHelpers;
}  // namespace grid

namespace bills::receipts::ui {

// The receipt and ordinary invoice: a seller bills a customer for up to five
// lines; totals in figures, in capital words and digit by digit in boxes.
// The form TfmCheckReceipts.
class ReceiptWindow : public bills::ui::BillFormFrame {
    Q_OBJECT

public:
    explicit ReceiptWindow(bills::ui::BillContext context, QWidget* parent = nullptr);
    ~ReceiptWindow() override;

    // Sets the total and everything derived from it.
    void setJEXX(const QString& totalText);
    // The sum of the visible lines, 0 with a message above the range limit.
    double SumAllJE();
    void setMoneyName(const QString& name);
    QString getMoneyCode();
    void setCustomer(const contacts::TPerson& p);
    void setOurCompany(const contacts::TPerson& p);
    // Quantity × price of line n into its amount, then the amount step.
    void lineQuantityPriceStep(int n);
    // The amount typed for line n into its texts and boxes, then the total.
    void lineAmountStep(int n);
    // Shows the amount input of line n over its amount item.
    void beginLineAmountEntry(int n);
    // Typing the total directly (only while the line items are hidden).
    bool beginTotalEntry(const QString& enteredItem);
    void finishTotalEntry();
    void newVerificationCode();
    void fillDateItems() override;
    QString moneyName() const { return moneyName_; }

    // Goods picker under a line's description.
    void showGoodsList(int line);
    void loadDataGoods(const QString& text);
    void pickGoodsRow(int row);
    void clearGoodsLine();
    QFrame* goodsPanel() const { return goodsPanel_; }
    QTableView* goodsGrid() const { return goodsGrid_; }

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
    bool savedItem(const QString& itemName) const override;
    void afterTemplateLoaded() override;
    void afterOptionsLoaded() override;
    void afterNew() override;
    QString moneyCodeForPrint() override { return getMoneyCode(); }
    QString savedDateColumn() const override { return QStringLiteral("出票日期"); }
    QString reopenCaptionKind() const override { return QStringLiteral("普通发票收据"); }
    void finishPendingEntry() override;
    void setOwnSide(const contacts::TPerson& p) override { setOurCompany(p); }
    void setCounterParty(const contacts::TPerson& p) override { setCustomer(p); }
    QString counterPartyName() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireItems();
    void writeBoxes(int line, const printing::MoneyGrid& grid);
    void clearBoxes(int line);
    void applyDateVisibility();
    void rerunAmounts(bool lines);
    // true when the list was filled now.
    bool fillListOnEntry(QComboBox* combo);
    QLineEdit* edit(const QString& name) const;

    void buildGoodsPanel();

    QFrame* goodsPanel_ = nullptr;
    QTableView* goodsGrid_ = nullptr;
    grid::ListModel* goodsModel_ = nullptr;
    std::unique_ptr<grid::GridHelpers> gridHelpers_;
    int goodsLine_ = 1;
    QString moneyName_ = QStringLiteral("人民币");
    QString moneyCode_;
    bool moneyCodeCached_ = false;
    QString lastTotalText_;
    bool lastTotalValid_ = false;
    bool inLineStep_ = false;
};

}  // namespace bills::receipts::ui
