#pragma once

#include "bills/ui/bill_form_frame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace bills::express::ui {

// The express delivery slip: a sender and a receiver from the address book,
// shipment data, fees, an amount printed as figures, digit cells or capital
// words. The address recogniser fills it through setReceiver / setSender;
// the batch print list prints slips made from what it shows and fills it
// for a look at one row (zdSKRXSChange, zdJEDX1Exit, a loading scope).
// The form TfmCheckKDD.
class ExpressSlipWindow : public bills::ui::BillFormFrame {
    Q_OBJECT

  public:
    explicit ExpressSlipWindow(bills::ui::BillContext context, QWidget* parent = nullptr);

    // Fill a party block from a contact; null clears its ten controls.
    void setReceiver(const contacts::TPerson* p);
    void setReceiver(const contacts::TPerson& p) { setReceiver(&p); }
    void setSender(const contacts::TPerson* p);
    void setSender(const contacts::TPerson& p) { setSender(&p); }
    // The receiver block as a contact ("存收件人").
    contacts::TPerson receiverAsPerson() const;

    // Destination station follows the receiver city while "目的站=城市" is on.
    void zdSKRXSChange();
    // The amount field's leave rule: keeps the typed figures as its hint and
    // shows them in the chosen format.
    void zdJEDX1Exit();
    // Entering the amount field again: the typed figures, all selected.
    void zdJEDX1Enter();
    // The figures last typed into the amount field.
    QString typedAmount() const { return jedxTyped_; }

    // Enter in a company combo: full name first, then mnemonic code.
    void companyEnter(bool sender);
    // The pop-up list laid over an edit (Cb_S, Cb_XS, cbCountry, cbBZ,
    // cb_zdWPNR); leaving it hides it.
    // The list shown, null when target has none.
    QComboBox* showPopupFor(QWidget* target);
    void closePopups();
    QComboBox* popupList(const QString& name) const;

    // The print-one-side options applied to the item controls.
    void applyPrintSides();
    // Font of the address memos from their lines and height.
    void applyAddressFonts(bool atTemplateLoad = false);


  protected:
    std::vector<ItemDecl> itemDecls() const override;
    void buildOptions(QHBoxLayout* bar) override;
    void clearBillValues() override;
    void writeColumns(BillRow& row) override;
    void readColumns(const BillRow& row) override;
    bool keyItemFilled() const override;
    bool savedItem(const QString& itemName) const override;
    void afterOptionsLoaded() override;
    void afterTemplateLoaded() override;
    QString savedDateColumn() const override { return QStringLiteral("寄件日期"); }
    QStringList dateItems() const override;
    QString reopenCaptionKind() const override { return QStringLiteral("快递单"); }
    void setOwnSide(const contacts::TPerson& p) override { setSender(&p); }
    void setCounterParty(const contacts::TPerson& p) override { setReceiver(&p); }
    QString counterPartyName() const override;
    QString pickZoneAnchor(bool ownSide) const override;
    QString counterPartyTitle() const override { return QStringLiteral("选择收件人资料"); }
    QString ownSideTitle() const override { return QStringLiteral("选择发件人资料"); }
    void beforePartyPick(bool ownSide) override;
    void fillCounterPartyForSave(contacts::TPerson& p) const override;
    QString historyCaptionPrefix() const override {
        return QStringLiteral("历史快递单查看（流水号为：");
    }
    QString historySaveRefusedMessage() const override {
        return QStringLiteral("历史单据不能保存，请点击【复制】后,再保存为新单据！");
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void customizeToolbar();
    void wireItems();
    void createPopups();
    void handsetChanged(bool receiver);
    void phoneEntered(bool receiver);
    void handsetToPhoneToggled(bool on);
    bool hiddenByTemplate(const QString& item) const;
    void restoreFromTemplate(const QStringList& items);
    void fillList(QComboBox* combo, const QStringList& values, bool firstWhenEmpty);
    QStringList dictionary(const QString& name, const QString& ids);
    void loadCompanyList(QComboBox* combo, bool sender);
    void companyChosen(QComboBox* combo, int index, bool sender);
    void fillOnEntry(QWidget* w);
    void leavePopup(QComboBox* list);
    void setDropDownCounts();
    QPlainTextEdit* memo(const QString& name) const;
    QWidget* popupOwner(QWidget* w) const;

    QString jedxTyped_;
    QString jedxShown_;
    bool jedxConverting_ = false;
    QHash<QComboBox*, QWidget*> popupTarget_;
    QHash<QComboBox*, bool> popupFilled_;
    bool companyListLoaded_[2] = {false, false};
};

}  // namespace bills::express::ui
