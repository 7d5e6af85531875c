#pragma once

#include <memory>

#include "bills/ui/line_amount_form.h"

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
class ReceiptWindow : public bills::ui::LineAmountForm {
    Q_OBJECT

public:
    explicit ReceiptWindow(bills::ui::BillContext context, QWidget* parent = nullptr);
    ~ReceiptWindow() override;

    void setCustomer(const contacts::TPerson& p);
    void setOurCompany(const contacts::TPerson& p);
    void newVerificationCode();

    // Goods picker under a line's description.
    void showGoodsList(int line);
    void loadDataGoods(const QString& text);
    void pickGoodsRow(int row);
    void clearGoodsLine();
    QFrame* goodsPanel() const { return goodsPanel_; }
    QTableView* goodsGrid() const { return goodsGrid_; }

protected:
    std::vector<ItemDecl> itemDecls() const override;
    void buildOptions(QHBoxLayout* bar) override;
    void clearBillValues() override;
    void writeColumns(BillRow& row) override;
    void readColumns(const BillRow& row) override;
    bool savedItem(const QString& itemName) const override;
    void afterOptionsLoaded() override;
    void afterNew() override;
    QStringList dateItems() const override;
    QString reopenCaptionKind() const override { return QStringLiteral("普通发票收据"); }
    void setOwnSide(const contacts::TPerson& p) override { setOurCompany(p); }
    void setCounterParty(const contacts::TPerson& p) override { setCustomer(p); }
    QString counterPartyName() const override;
    QString pickZoneAnchor(bool ownSide) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireItems();
    // true when the list was filled now.
    bool fillListOnEntry(QComboBox* combo);

    void buildGoodsPanel();

    QFrame* goodsPanel_ = nullptr;
    QTableView* goodsGrid_ = nullptr;
    grid::ListModel* goodsModel_ = nullptr;
    std::unique_ptr<grid::GridHelpers> gridHelpers_;
    int goodsLine_ = 1;
};

}  // namespace bills::receipts::ui
