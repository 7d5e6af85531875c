#pragma once

#include <QSet>

#include "bills/amount_sheet.h"
#include "bills/ui/bill_form_frame.h"

class QLineEdit;

namespace bills::ui {

// The frame of the bills with goods lines and a total (the receipt, the
// freight invoice): quantity × price into a line's number box, the box into
// the printed line amount (and its figure boxes), the lines' sum into the
// total, and the total typed over its item where the template shows no line
// amounts. The amount sheet computes; this puts it into the controls.
class LineAmountForm : public BillFormFrame {
    Q_OBJECT

public:
    LineAmountForm(const BillKindInfo& kind, const AmountRules& rules, BillContext context, QWidget* parent);

    // Sets the total and everything derived from it.
    void setJEXX(const QString& totalText);
    // The sum of the counted lines; 0 with a message when it is refused.
    Cents SumAllJE();
    // Quantity × price of line n into its number box, then the amount step.
    void lineQuantityPriceStep(int n);
    // The number box of line n into its printed amount (and boxes), then the total.
    void lineAmountStep(int n);
    // Shows the number box of line n over its printed amount.
    void beginLineAmountEntry(int n);
    // Typing the total directly (only while the line amounts are hidden).
    bool beginTotalEntry(const QString& enteredItem);
    void finishTotalEntry();

protected:
    // How a kind declares its line description, unit and first amount.
    struct LineDecls {
        ItemKind description = ItemKind::Edit;
        QString descriptionHint;
        QString unitHint;
        QString firstAmountHint;
        QString totalInputHint;
    };
    // The goods lines, the total, its boxes and the column headings.
    void declareAmountItems(std::vector<ItemDecl>& s, const LineDecls& d) const;
    // The options that shape the amounts, in two rows.
    void addAmountOptions(OptionRows& rows);
    // Must be called at the end of the member's constructor, after buildFrame.
    void wireAmounts();

    void finishPendingEntry() override;
    bool savePreCheck() override;
    bool savePreconditions() override;
    bool keyItemFilled() const override;
    void afterOptionsLoaded() override;
    void afterTemplateLoaded() override;
    QString moneyCodeForPrint() override { return getMoneyCode(); }
    QString savedDateColumn() const override { return QStringLiteral("出票日期"); }
    // The lines, numbers, parties and free items the kinds store; the line
    // texts, boxes, words and dates derive from them.
    bool savedItem(const QString& itemName) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // After an option changed: every line's text first when lines.
    void rerun(bool lines);
    // The next setJEXX works even for the text it did last.
    void forgetTotal() { lastTotalValid_ = false; }
    // The figures of the total make no amount to save.
    bool totalMissing() const;
    void clearLineBoxes(int n);
    int lines() const { return sheet_.rules().lines; }

private:
    void refreshSheet();
    void writeGrid(int line, const printing::MoneyGrid& grid, bool withCapitals);
    void refuseLine(int n, const QString& message);
    QLineEdit* edit(const QString& name) const;
    bool counted(int n) const;

    AmountSheet sheet_;
    QSet<QString> saved_;
    QString lastTotalText_;
    bool lastTotalValid_ = false;
    bool inLineStep_ = false;
};

}  // namespace bills::ui
