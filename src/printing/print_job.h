#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "printing/item_renderer.h"
#include "printing/print_target.h"

namespace platform {
class MessageSink;
}
namespace store {
class Settings;
}
namespace templates {
class Catalog;
}

namespace printing {

// Where the print job reads the printable value of an item.
class ValueSource {
public:
    virtual ~ValueSource() = default;
    // The item's printable value: empty for a hidden or missing control,
    // "√" or empty for a check box, the text otherwise.
    virtual QString getControlValue(const QString& itemName) = 0;
    // Empties the item when it holds exactly this placeholder text.
    virtual void clearPlaceholder(const QString& itemName, const QString& placeholder) = 0;
};

// Values by item name (case ignored), for the command line and tests. A
// hidden item gives the empty value whatever it holds, as a hidden control does.
class MapValueSource : public ValueSource {
public:
    void setValue(const QString& itemName, const QString& value);
    // A check box: "√" when ticked, empty otherwise.
    void setChecked(const QString& itemName, bool checked);
    void setHidden(const QString& itemName, bool hidden = true);
    QString value(const QString& itemName) const;

    QString getControlValue(const QString& itemName) override;
    void clearPlaceholder(const QString& itemName, const QString& placeholder) override;

private:
    QHash<QString, QString> values_;
    QSet<QString> hidden_;
};

// The placeholder a bill shows in its receiver field until one is chosen.
inline const QString kReceiverPlaceholder = QStringLiteral("单击我或红圈选择收件人...:)");

// How the bill kinds differ in printing.
struct BillKindRules {
    enum class Copies {
        AsAsked,      // 1 when fewer than 2 are asked, else as asked
        AtMostFifty,  // as AsAsked, at most 50; a printer refusing the count is ignored
        AlwaysOne,
    };
    QString kindName;           // NameDict.CheckTypeName
    QString noTemplateMessage;  // said when no template is chosen
    bool revealTemplateList = true;  // the form shows its template list then
    QString placeholderItem;         // emptied when it holds kReceiverPlaceholder
    bool setsMoneyCode = false;      // money code and figure-box pitch for the renderer
    bool printsLabels = false;       // LABEL items print like TEXT
    bool printsLines = false;        // LINE items print as ruled lines
    Copies copies = Copies::AsAsked;

    int copiesFor(int asked) const;
    // The title of the document in the printer queue: each kind its own,
    // the receipt's "青岚打印-" + template name.
    QString documentTitle(const QString& templateName) const;
    // How an item of a NameDict type (empty: "TEXT") prints for this kind.
    enum class Printed { No, Text, Check, Line };
    Printed printsAs(const QString& itemType) const;
    // Rules of the four bill kinds with a window; null for any other name.
    static const BillKindRules* forKind(const QString& kindName);
};

// The printer side of the main window: the current printer (target), the
// bill printer, the "printer ready" flag of the print transaction, the
// set-up dialog and the renderer with its print-time context. One per run;
// the bill windows' print jobs share it.
class PrintService {
public:
    // settings may be null (no DefaultPrinter, no options).
    PrintService(PrintTarget& target, platform::MessageSink& sink, store::Settings* settings = nullptr);

    PrintTarget& target() const { return *target_; }
    // Another printer port (a PDF file for a batch, say); keeps the rest.
    void setTarget(PrintTarget& target) { target_ = &target; }
    platform::MessageSink& sink() const { return *sink_; }
    void setMessageSink(platform::MessageSink& sink) { sink_ = &sink; }
    ItemRenderer& renderer() { return renderer_; }
    store::Settings* settings() const { return settings_; }

    // True between a prepare that succeeded (or a confirmed set-up dialog)
    // and the end of the document.
    bool printerReady = false;
    // Option "打印前弹出打印机设置": run the set-up dialog before printing.
    bool popPrinterSetup = false;
    // Reads popPrinterSetup from the settings.
    void loadOptions();

    // Where the program says what went out ("已发送到 LQ-630K，1 张");
    // null: nowhere.
    std::function<void(const QString&)> reportSent;
    void report(const QString& text) const {
        if (reportSent) reportSent(text);
    }

    // Names of the installed printers (the main window's printer list).
    QStringList printerNames() const;
    // Makes the named printer current (blank: the option "DefaultPrinter");
    // the first installed name equal to it without case wins. An empty or
    // unknown name changes nothing. Returns the printer chosen, or empty.
    QString setDefaultPrinter(const QString& name);
    QString billPrinterName() const { return billPrinterName_; }

    // The printer set-up command of the menu: the dialog on the current
    // printer; confirmed sets printerReady, cancelled clears it.
    void PrinterConfig();

    // Says once per printer and paper size in a run when the current
    // printer cannot take the template's paper.
    void checkTemplatePaper(int widthTenths, int heightTenths);

private:
    PrintTarget* target_;
    platform::MessageSink* sink_;
    store::Settings* settings_;
    ItemRenderer renderer_;
    QString billPrinterName_;
    QSet<QString> paperWarned_;
};

// The print transaction of one bill form: prepare, begin, send the bill
// (again after NewCheckPage for every further bill of a batch), end.
class PrintJob {
public:
    PrintJob(PrintService& service, templates::Catalog& catalog, const BillKindRules& rules);

    enum class Prepared {
        Ready,
        NoTemplate,      // the form has no template chosen
        NoPrinter,       // no printer installed
        TemplateMissing, // the template row does not exist
        DatabaseError,
        Cancelled,       // the set-up dialog was cancelled
        PrinterError,
    };
    // Reads the template's offset and feed direction, sets the orientation,
    // runs the set-up dialog when the option asks for it; sets printerReady.
    // templateName is the name the form shows (empty: none chosen).
    Prepared PrintPrepare(int templateId, const QString& templateName);
    // Starts the document with the copy count of the bill kind.
    void PrinterTransBegin(int copies);
    // Prints every printable item of the bill kind in showord order.
    // moneyCode: the money code of the bill's currency.
    void SendCheckToPrinter(ValueSource& values, const QString& moneyCode = QString());
    void NewCheckPage();
    void PrinterTransEnd();
    // Throws the printer's document away.
    void AbortPrint();

    const BillKindRules& rules() const { return rules_; }
    // What the status bar says after a document went to a printer.
    static QString sentMessage(const QString& printerName, int sheets);
    int templateId() const { return templateId_; }
    int xMove() const { return xMove_; }
    int yMove() const { return yMove_; }

private:
    void printerFailed();
    void loadLayout();

    PrintService& service_;
    templates::Catalog& catalog_;
    BillKindRules rules_;
    int templateId_ = 0;
    QString templateName_;
    int xMove_ = 0;
    int yMove_ = 0;
    int pages_ = 0;  // of the document being printed
    bool layoutLoaded_ = false;
    std::vector<templates::TemplateItem> layout_;
    QHash<QString, const templates::TemplateItem*> layoutByName_;
    std::vector<templates::KindItem> kindItems_;
};

}  // namespace printing
