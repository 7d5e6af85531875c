#pragma once

#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "bills/bill_history.h"
#include "bills/bill_kind.h"
#include "bills/bill_state.h"
#include "bills/ui/bill_context.h"
#include "printing/print_job.h"
#include "templates/ui/item_controls.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QTabBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace platform {
class IniFile;
}

namespace bills::ui {

// The frame every bill window shares: the form picture of the current
// template with one entry control per item laid over it, the template tabs
// and list, the option bar, and new / save / copy / reopen / print. A
// member window declares its item controls and options and fills in the
// hooks that make its bill kind differ.
class BillFormFrame : public QWidget {
    Q_OBJECT

public:
    enum class ItemKind { Edit, Combo, Memo, Label, Check, Line, Picture };
    struct ItemDecl {
        QString name;
        ItemKind kind = ItemKind::Edit;
        QString hint;
    };

    BillFormFrame(const BillKindInfo& kind, BillContext context, QWidget* parent = nullptr);
    ~BillFormFrame() override;

    const BillKindInfo& kind() const { return kind_; }
    BillContext& context() { return ctx_; }

    // The bill shown (see BillState) and the template.
    const BillState& state() const { return state_; }
    int billId() const { return state_.billId(); }
    bool isSaved() const { return state_.isSaved(); }
    bool isHistory() const { return state_.isHistory(); }
    bool isLoading() const { return loading_; }
    int currentTypeId() const { return currentTypeId_; }
    // Loads the current template again (its layout or options changed).
    void reloadTemplate();

    // Life cycle. FormCreate gives false when the kind has no template: the
    // window must then be closed at once.
    bool FormCreate();
    void FormShow();

    // Templates.
    void reloadTypeNameList();
    void buildCommonBlocks();
    bool setCurrentCheckType(const QString& name);
    void tbcCheckTypeNameChange(int index);
    void cbFirstTypeNameChange();
    void initFormType();
    void loadParam(int templateId, const QString& templateName);
    void loadCheckBoxsConfig();
    QString currentTemplateName() const;

    // Check items.
    void loadCheckBox(const QString& titles);
    QString getItemCheckTitle() const;
    void setItemCheckTitle(const QString& titles);
    const std::vector<QCheckBox*>& checkItems() const { return checkItems_; }

    void loadDefaultInOrOutInfo();

    // Bills.
    void btNewClick();
    // true when the bill is saved afterwards.
    bool save();
    void btSaveCheckClick();
    void btSaveAsClick();
    // The window now shows a bill that was filled for it (a receiver from the
    // batch list): a new, unsaved bill, whatever it showed before.
    void takeFilledAsNew();
    void BrowseOldCheck(const QString& templateName, const QString& billIdText);

    // Printing. Each command returns true when the bill went to the printer.
    bool btPrint1Click();
    bool btPrintAndSaveClick();
    bool btMultiPrintFClick();
    printing::PrintJob::Prepared PrintPrepare();
    void PrinterTransBegin(int copies);
    void SendCheckToPrinter();
    // Prints these values instead of the controls' (a batch run prints
    // slips the window never shows).
    void SendCheckToPrinter(printing::ValueSource& values);
    // The printable items as the controls hold them now, hidden ones hidden.
    printing::MapValueSource currentValues() const;
    void NewCheckPage();
    void PrinterTransEnd();
    void AbortPrint();

    void btDesignClick();
    // Places the item controls anew from the rebuilt layout cache (after a design change).
    void reloadLayout();
    void btMoveXYClick();
    void btRememberClick();
    void btSaveSKRClick();
    void btUpOrDownClick();
    void btOpenClick();
    void btCloseClick();

    // Controls. item() is for a name the window must have: an unknown name
    // is a fault in the code (fatal in debug builds and under the tests);
    // findItem() is for one a template may or may not bring.
    QWidget* item(const QString& name) const;
    QWidget* findItem(const QString& name) const;
    QString itemText(const QString& name) const;
    void setItemText(const QString& name, const QString& text);
    bool itemVisible(const QString& name) const;
    QWidget* panelImgBg() const { return panelImgBg_; }
    QLabel* bgImage() const { return bgImage_; }
    QWidget* shortbar() const { return shortbar_; }
    QToolBar* toolBarCheck() const { return toolBar_; }
    QTabBar* tbcCheckTypeName() const { return tabs_; }
    QComboBox* cbFirstTypeName() const { return typeList_; }
    QDateEdit* SelDate() const { return selDate_; }
    QToolButton* button(const QString& name) const;
    bool toolbarAtBottom() const { return toolbarAtBottom_; }
    platform::IniFile* layoutCache() const { return cacheIni_.get(); }
    QString caption() const { return windowTitle(); }

    // Marks the bill unsaved unless a saved bill is being loaded.
    void markUnsaved();

    // Options of the option bar by name; null when the window has none.
    QCheckBox* option(const QString& name) const;
    QComboBox* optionList(const QString& name) const;

    // The currency of the bill ("cfgMoneyType") and its money code, looked
    // up once per name.
    void setMoneyName(const QString& name);
    QString moneyName() const { return moneyName_; }
    QString getMoneyCode();

    // The date items from the date picker and the date options.
    void fillDateItems();
    // The date items shown as the template places them, or hidden when the
    // date is not to print.
    void applyDateVisibility();

    // While it lives, the window is being filled by code (a saved bill put
    // back, a receiver from the batch list): changes mark nothing unsaved
    // and the company lists look nothing up.
    class LoadingScope {
    public:
        explicit LoadingScope(BillFormFrame& f) : f_(f), was_(f.loading_) { f_.loading_ = true; }
        ~LoadingScope() { f_.loading_ = was_; }
        LoadingScope(const LoadingScope&) = delete;
        LoadingScope& operator=(const LoadingScope&) = delete;

    private:
        BillFormFrame& f_;
        bool was_;
    };
    [[nodiscard]] LoadingScope loadingScope() { return LoadingScope(*this); }

signals:
    void billSaved(int billId);

protected:
    // --- what members declare and decide
    virtual std::vector<ItemDecl> itemDecls() const = 0;
    // Fills the option bar; each option control's objectName is its option name.
    virtual void buildOptions(QHBoxLayout* bar) = 0;
    // The option controls, remembered by "【记住选项】".
    QList<QWidget*> optionControls() const;
    virtual void clearBillValues() = 0;
    virtual bool savePreCheck() { return true; }
    virtual bool savePreconditions() { return true; }
    virtual void writeColumns(BillRow& row) = 0;
    virtual void readColumns(const BillRow& row) = 0;
    virtual bool keyItemFilled() const = 0;
    virtual void afterTemplateLoaded() {}
    virtual void afterNew() {}
    virtual void afterOptionsLoaded() {}
    virtual QString moneyCodeForPrint() { return QString(); }
    // The items the date options show and hide.
    virtual QStringList dateItems() const;
    // The item "打印并保存" empties for the next bill; empty: none.
    virtual QString nextBillClears() const;
    virtual QString reopenCaptionKind() const { return kind_.kindName; }
    // The bill's own date (saved with it).
    virtual QString savedDateColumn() const { return QString(); }
    // Receipt: the pending typed total is finished before switching.
    virtual void finishPendingEntry() {}
    // Selected contacts go into the party blocks.
    virtual void setOwnSide(const contacts::TPerson&) {}
    virtual void setCounterParty(const contacts::TPerson&) {}
    virtual QString counterPartyName() const { return QString(); }
    virtual QString counterPartyTitle() const { return QStringLiteral("选取客户名称"); }
    virtual QString ownSideTitle() const { return QStringLiteral("选取开票单位信息"); }
    // The item whose corner carries a party's pick zone; empty: no zone.
    virtual QString pickZoneAnchor(bool /*ownSide*/) const { return QString(); }
    // Before the address book opens from a pick zone.
    virtual void beforePartyPick(bool /*ownSide*/) {}
    // What "存收款人" hands to the contact editor besides the name and unit type.
    virtual void fillCounterPartyForSave(contacts::TPerson&) const {}
    // Caption of a reopened used bill, followed by its id and ")".
    virtual QString historyCaptionPrefix() const { return QStringLiteral("历史票据查看（流水号为："); }
    // Said when "保存" is pressed on a reopened used bill.
    virtual QString historySaveRefusedMessage() const {
        return QStringLiteral("历史单据不能保存，请点击[复制]按钮后,再保存为新单据！");
    }
    // Gives a toolbar button the member's own name and caption (empty: the
    // frame's); button() still finds it under the frame's name.
    void renameButton(const QString& frameName, const QString& newName, const QString& caption);

    // The name an option is remembered under: the control's name, the
    // currency's "cfgDefaultMoney".
    virtual QString optionKey(const QString& controlName) const;
    // Every option control back to the value it was designed with.
    void resetOptions();

    // Whether the bill keeps the value of this item control: a change of it
    // marks the bill unsaved. Check items always count.
    virtual bool savedItem(const QString& /*itemName*/) const { return true; }

    // A drop-down filled as it is entered opens with the click that entered it.
    static void openListAfterClick(QComboBox* list, QEvent* focusIn);

    // Must be called at the end of the member's constructor.
    void buildFrame();
    // Item look-ups are remembered; a member that creates or renames item
    // controls of its own afterwards calls this.
    void forgetItemControls() {
        items_.clear();
        panelItems_.clear();
    }

    bool showSaveMessage() const { return showSaveMessage_; }
    // A change by the clerk, also while loading (saving an unchanged export
    // invoice is never refused).
    void markChanged() { state_.edit(); }
    // The bill on screen becomes a new one (a copy of this form's own).
    void markNew() { state_.newBill(); }

    // Fills an option bar: rows of options, each control named by the
    // option it stands for, and a notice under them.
    class OptionRows {
    public:
        explicit OptionRows(QWidget* bar);
        void newRow();
        QCheckBox* check(const char* name, const QString& caption, bool on, const QString& hint = QString());
        QComboBox* list(const char* name, const QString& caption, const QStringList& items, const QString& current);
        QSpinBox* spin(const char* name, const QString& caption, int low, int high, int value);
        void add(QWidget* w);
        void notice(const QString& text);
        QWidget* widget() const { return box_; }

    private:
        QWidget* box_;
        QVBoxLayout* rows_;
        QHBoxLayout* row_ = nullptr;
    };
    // The currencies of the currency option, 人民币 first when missing.
    QStringList moneyTypeList() const;
    // The digit ranges of the option "大写格式：".
    static const QStringList& digitRangeFormats();

    platform::MessageSink& sink() const;
    QString optionValue(const QString& option) const;
    bool optionOn(const QString& option, bool defaultOn) const;
    // Connects a change of an item control to markUnsaved (and to fn when given).
    void trackChanges(const QString& itemName, std::function<void()> fn = {});
    // Copies the zd control's text into its cg twin whenever it changes.
    void twin(const QString& zdName, const QString& cgName);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QString& caption, void (BillFormFrame::*fn)());
    QWidget* createItem(const ItemDecl& decl);
    void watchItem(QWidget* w);
    QWidget* entryControlOf(QWidget* w) const;
    void focusMoved(QWidget* old, QWidget* now);
    void ensureKindItems();
    void applyToolbarPosition(bool bottom);
    void showToolbarPosition();
    bool FormCloseQuery();
    void storePlacement();
    void restorePlacement();
    QString placementSection() const;
    bool runPrint(int copies);
    bool printToPdfFile(int copies);
    // "保存": true when the bill is stored afterwards (saved now or unchanged since).
    bool saveCheck();
    void pickParty(bool ownSide);
    void updateCaptionForTemplate();

    const BillKindInfo& kind_;
    BillContext ctx_;
    BillState state_;
    int currentTypeId_ = 0;
    int loadedTypeId_ = 0;
    bool loading_ = false;
    bool showSaveMessage_ = true;
    QString moneyName_ = QStringLiteral("人民币");
    QString moneyCode_;
    bool moneyCodeCached_ = false;
    QVBoxLayout* outer_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QWidget* panelTab_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QComboBox* typeList_ = nullptr;
    QWidget* panelImgBg_ = nullptr;
    QLabel* bgImage_ = nullptr;
    QWidget* shortbar_ = nullptr;
    QDateEdit* selDate_ = nullptr;
    QLabel* shpHKR_ = nullptr;
    QLabel* shpSKR_ = nullptr;
    QWidget* focusMark_ = nullptr;
    QWidget* hoverMark_ = nullptr;
    QMetaObject::Connection focusWatch_;
    std::vector<QCheckBox*> checkItems_;
    std::unique_ptr<platform::IniFile> cacheIni_;
    // Item controls by name, as the window and as its picture panel find them.
    templates::ui::ItemControlIndex items_;
    templates::ui::ItemControlIndex panelItems_;
    std::unique_ptr<printing::PrintJob> job_;
    bool toolbarAtBottom_ = false;
    bool switchingTabs_ = false;
    bool placementRestored_ = false;
    int formWidth_ = 0;
    QHash<QWidget*, QVariant> optionDefaults_;
    QHash<QString, QString> buttonAliases_;
};

}  // namespace bills::ui
