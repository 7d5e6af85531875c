/*
 * Holds the data side of bill printing. MapValueSource gives item values by case-ignored name.
 * BillKindRules holds a fixed table of per-kind differences. PrintService holds printer state
 * shared by every job, including the printerReady flag. A PrintJob runs PrintPrepare,
 * PrinterTransBegin, SendCheckToPrinter (with NewCheckPage between bills), and then
 * PrinterTransEnd or AbortPrint. Every step after prepare does nothing once printerReady is false,
 * and printerFailed clears that flag and aborts, so one failure stops the rest of the transaction.
 */
#include "printing/print_job.h"

#include <QSqlQuery>
#include <QVariant>

#include "platform/message_sink.h"
#include "store/settings.h"
#include "templates/catalog.h"

namespace printing {

namespace {

// Caption passed with the sink's messages throughout this file.
const QString kHint = QStringLiteral("提示");
const QString kPrinterFailed = QStringLiteral("打印出错，请检查打印机是否可用！");

// The single key for values, hidden items and the layout index, so "zdSKR" and "zdskr" share one
// slot.
QString key(const QString& name) { return name.toUpper(); }

}  // namespace

// --- values -----------------------------------------------------------------

void MapValueSource::setValue(const QString& itemName, const QString& value) { values_[key(itemName)] = value; }

void MapValueSource::setChecked(const QString& itemName, bool checked) {
    // An unticked box stores the empty string, which reads the same as a missing item.
    setValue(itemName, checked ? QStringLiteral("√") : QString());
}

void MapValueSource::setHidden(const QString& itemName, bool hidden) {
    // Hiding keeps the stored value: unhiding brings it back.
    if (hidden)
        hidden_.insert(key(itemName));
    else
        hidden_.remove(key(itemName));
}

QString MapValueSource::value(const QString& itemName) const { return values_.value(key(itemName)); }

QString MapValueSource::getControlValue(const QString& itemName) {
    // A hidden item gives the empty value even though it still holds one.
    if (itemName.isEmpty() || hidden_.contains(key(itemName))) return {};
    return value(itemName);
}

void MapValueSource::clearPlaceholder(const QString& itemName, const QString& placeholder) {
    const auto it = values_.find(key(itemName));
    // Only an exact match is emptied; a missing item is not created.
    if (it != values_.end() && *it == placeholder) it->clear();
}

// --- bill kinds -------------------------------------------------------------

int BillKindRules::copiesFor(int asked) const {
    // Example: AtMostFifty turns 0 into 1 and 80 into 50; AsAsked keeps 80; AlwaysOne gives 1.
    switch (copies) {
        case Copies::AlwaysOne:
            return 1;
        case Copies::AtMostFifty:
            return asked < 2 ? 1 : std::min(asked, 50);
        case Copies::AsAsked:
            break;
    }
    // AsAsked leaves the switch and ends here; a count below 2 still becomes 1.
    return asked < 2 ? 1 : asked;
}

QString BillKindRules::documentTitle(const QString& templateName) const {
    // The receipt's title names only its template; the others name their
    // kind too, so a queue of mixed bills tells them apart.
    if (kindName == templates::kKindReceipt) return QStringLiteral("青岚打印-") + templateName;
    return QStringLiteral("青岚打印-") + kindName + u'-' + templateName;
}

BillKindRules::Printed BillKindRules::printsAs(const QString& itemType) const {
    // Blanks and case are ignored, so " text " counts as TEXT, and so does an empty type.
    const QString type = itemType.trimmed().toUpper();
    if (type.isEmpty() || type == QLatin1String("TEXT") || (type == QLatin1String("LABEL") && printsLabels))
        return Printed::Text;
    if (type == QLatin1String("CHECKBOX")) return Printed::Check;
    // Any other type, including LINE for a kind without printsLines, prints nothing.
    if (type == QLatin1String("LINE") && printsLines) return Printed::Line;
    return Printed::No;
}

// The table is built once, on the first call. The returned pointers stay valid for the rest of the
// run. Fields in order are kindName, noTemplateMessage, revealTemplateList, placeholderItem,
// setsMoneyCode, printsLabels, printsLines, copies.
const BillKindRules* BillKindRules::forKind(const QString& kindName) {
    static const BillKindRules receipt{templates::kKindReceipt,
                                       QStringLiteral("请选择普通发票收据模板的类型!"),
                                       true,
                                       QString(),
                                       true,
                                       true,
                                       true,
                                       Copies::AsAsked};
    // The express bill empties its receiver placeholder, prints neither labels nor lines, and caps
    // copies at 50.
    static const BillKindRules express{templates::kKindExpress,
                                       QStringLiteral("请选择快递单的类型!"),
                                       true,
                                       QStringLiteral("zdSKR"),
                                       false,
                                       false,
                                       false,
                                       Copies::AtMostFifty};
    // The export invoice window always asks for one copy; it gets exactly one.
    static const BillKindRules exportInvoice{templates::kKindExportInvoice,
                                             QStringLiteral("请选择出口商品发票模板的类型!"),
                                             false,
                                             QStringLiteral("zdGouHComp"),
                                             true,
                                             false,
                                             false,
                                             Copies::AlwaysOne};
    // Like the receipt, except that LINE items print nothing.
    static const BillKindRules freightInvoice{templates::kKindFreightInvoice,
                                              QStringLiteral("请选择国际货运发票模板的类型!"),
                                              true,
                                              QString(),
                                              true,
                                              true,
                                              false,
                                              Copies::AsAsked};
    // The kind name must match exactly, case included.
    for (const BillKindRules* r : {&receipt, &express, &exportInvoice, &freightInvoice})
        if (r->kindName == kindName) return r;
    return nullptr;
}

// --- printer service ----------------------------------------------------------

PrintService::PrintService(PrintTarget& target, platform::MessageSink& sink, store::Settings* settings)
    : target_(&target), sink_(&sink), settings_(settings), renderer_(sink) {}

void PrintService::loadOptions() {
    // Without settings, popPrinterSetup keeps whatever value it had.
    if (settings_) popPrinterSetup = settings_->getBoolOption(QStringLiteral("打印前弹出打印机设置"));
}

QStringList PrintService::printerNames() const { return target_->printerNames(); }

QString PrintService::setDefaultPrinter(const QString& nameIn) {
    QString name = nameIn.trimmed();
    if (name.isEmpty() && settings_) name = settings_->getConfigByname(QStringLiteral("DefaultPrinter")).trimmed();
    if (name.isEmpty()) return {};
    for (const QString& installed : target_->printerNames()) {
        // The installed spelling is what gets selected, stored and returned: asking for "pdf"
        // returns "PDF".
        if (installed.compare(name, Qt::CaseInsensitive) != 0) continue;
        // A printer the target refuses leaves billPrinterName_ unchanged.
        if (!target_->selectPrinter(installed)) return {};
        billPrinterName_ = installed;
        return installed;
    }
    return {};
}

void PrintService::PrinterConfig() {
    // With no printer installed, the dialog never opens and printerReady stays as it was.
    if (target_->printerNames().isEmpty()) {
        sink_->error(QStringLiteral("没有检测到任何打印机驱动，无法设置,如果是新添加的打印机，请重新打开软件！"));
        return;
    }
    switch (target_->runSetupDialog()) {
        case PrintTarget::SetupResult::Accepted:
            printerReady = true;
            break;
        case PrintTarget::SetupResult::Rejected:
            printerReady = false;
            break;
        // A failed dialog leaves printerReady as it was.
        case PrintTarget::SetupResult::Failed:
            sink_->error(QStringLiteral("打开打印机设置对话框出错，请确认打印机是否可用！"), kHint);
            break;
    }
}

void PrintService::checkTemplatePaper(int widthTenths, int heightTenths) {
    QString why;
    if (target_->templatePaperSupported(&why)) return;
    // One key per printer and size, for example "PDF|2300x1270", so the same warning is not
    // repeated during the run.
    const QString key = target_->currentPrinterName() + u'|' + QString::number(widthTenths) + u'x' +
                        QString::number(heightTenths);
    if (paperWarned_.contains(key)) return;
    paperWarned_.insert(key);
    sink_->inform(why, kHint);
}

// --- print job ----------------------------------------------------------------

PrintJob::PrintJob(PrintService& service, templates::Catalog& catalog, const BillKindRules& rules)
    : service_(service), catalog_(catalog), rules_(rules) {}

PrintJob::Prepared PrintJob::PrintPrepare(int templateId, const QString& templateName) {
    // The job is made not ready first, so every early return leaves it unusable. Clearing
    // layoutLoaded_ makes the next send read the layout again.
    service_.printerReady = false;
    layoutLoaded_ = false;
    platform::MessageSink& sink = service_.sink();
    PrintTarget& target = service_.target();
    // A name of blanks only counts as no template chosen.
    if (templateName.trimmed().isEmpty()) {
        sink.inform(rules_.noTemplateMessage);
        return Prepared::NoTemplate;
    }
    if (target.printerNames().isEmpty()) {
        sink.error(QStringLiteral("你需要安装打印机才能打印！"));
        return Prepared::NoPrinter;
    }

    QSqlQuery q(catalog_.db());
    if (!q.prepare(QStringLiteral("SELECT XMove, YMove, PWidth, PHeight FROM CKTypeTable WHERE CheckTypeID = ?"))) {
        sink.inform(QStringLiteral("Err:数据库连接错误，无法取得整体打印偏移量！"), kHint);
        return Prepared::DatabaseError;
    }
    q.addBindValue(templateId);
    if (!q.exec()) {
        sink.inform(QStringLiteral("Err:数据库连接错误，无法取得整体打印偏移量！"), kHint);
        return Prepared::DatabaseError;
    }
    // When no row is found, the previous template's id, name and offsets stay in place.
    if (!q.next()) {
        sink.inform(QStringLiteral("Err:\"") + templateName + QStringLiteral("\"没有进行初始化，无法取得整体打印偏移量！"),
                    kHint);
        return Prepared::TemplateMissing;
    }
    templateId_ = templateId;
    templateName_ = templateName;
    xMove_ = q.value(0).toInt();
    yMove_ = q.value(1).toInt();
    // A NULL or non-positive size reads as 0 and falls back to 2300 × 1270, the same defaults
    // setTemplatePaper uses.
    const int paperW = q.value(2).toInt() > 0 ? q.value(2).toInt() : 2300;
    const int paperH = q.value(3).toInt() > 0 ? q.value(3).toInt() : 1270;
    target.setTemplatePaper(paperW, paperH);

    // Landscape only when the stored value is exactly "1".
    const bool landscape = catalog_.getHXPaperIn(templateId) == QLatin1String("1");
    QString why;
    if (!target.setOrientation(landscape ? PageOrientation::Landscape : PageOrientation::Portrait, &why)) {
        printerFailed();
        return Prepared::PrinterError;
    }
    // A paper warning is informational only and does not stop the prepare.
    service_.checkTemplatePaper(paperW, paperH);
    // Ready is set before the dialog, so a dialog that fails still returns Ready on the current
    // printer.
    service_.printerReady = true;
    if (service_.popPrinterSetup) {
        switch (target.runSetupDialog()) {
            case PrintTarget::SetupResult::Accepted:
                break;
            case PrintTarget::SetupResult::Rejected:
                service_.printerReady = false;
                return Prepared::Cancelled;
            case PrintTarget::SetupResult::Failed:
                // The set-up command reports its own failure and leaves the
                // current printer as it was.
                sink.error(QStringLiteral("打开打印机设置对话框出错，请确认打印机是否可用！"), kHint);
                break;
        }
    }
    return Prepared::Ready;
}

void PrintJob::PrinterTransBegin(int copies) {
    // Each step quietly does nothing unless the prepare succeeded and nothing has failed since.
    if (!service_.printerReady) return;
    PrintTarget& target = service_.target();
    // Every document gets its own count, never the previous document's.
    if (!target.setCopies(rules_.copiesFor(copies)) && rules_.copies != BillKindRules::Copies::AtMostFifty) {
        printerFailed();
        return;
    }
    // Every document its own title: the printer keeps the last one set.
    target.setDocumentTitle(rules_.documentTitle(templateName_));
    // pages_ stays 0 if beginDocument fails, and becomes 1 once the first page is open.
    pages_ = 0;
    if (!target.beginDocument()) {
        printerFailed();
        return;
    }
    pages_ = 1;
}

void PrintJob::SendCheckToPrinter(ValueSource& values, const QString& moneyCode) {
    // The placeholder is emptied even when the job is not ready, so the values change whether or
    // not anything prints.
    if (!rules_.placeholderItem.isEmpty()) values.clearPlaceholder(rules_.placeholderItem, kReceiverPlaceholder);
    if (!service_.printerReady) return;
    PrintTarget& target = service_.target();
    // Ready but not printing means beginDocument failed or was never called; the job is aborted
    // and the error reported.
    if (!target.isPrinting()) {
        printerFailed();
        return;
    }

    // The layout is read only on the first send after a prepare.
    loadLayout();
    ItemRenderer& renderer = service_.renderer();
    if (rules_.setsMoneyCode) {
        renderer.printMoneyCode = moneyCode;
        renderer.printCellWidth = getCellsWidth(layout_, QStringLiteral("zdQY"), 35, QStringLiteral("zdBY"));
    }

    const bool isReceipt = rules_.kindName == templates::kKindReceipt;
    const auto& byName = layoutByName_;
    // Items print in the order the catalog returns the kind's items; an item missing from the
    // layout or hidden in it is skipped.
    for (const templates::KindItem& k : kindItems_) {
        const BillKindRules::Printed how = rules_.printsAs(k.type);
        if (how == BillKindRules::Printed::No) continue;
        const bool asText = how == BillKindRules::Printed::Text;
        const bool asLine = how == BillKindRules::Printed::Line;

        const auto it = byName.constFind(key(k.name));
        const templates::TemplateItem* placed = it == byName.cend() ? nullptr : *it;
        // A hidden item prints nothing, whatever its control holds; the
        // receipt's table lines too.
        if (!placed || !placed->needShow) continue;
        // A receipt's table lines print "-" rather than reading their control.
        QString value = isReceipt && asLine ? QStringLiteral("-") : values.getControlValue(k.name);
        QString separator;
        if (asText) {
            // For example, "a\r\nb" becomes "a##b": the newline turns into "##" and the carriage
            // return is dropped, and "##" goes to the renderer as the separator.
            value.replace(u'\n', QStringLiteral("##"));
            value.remove(u'\r');
            separator = QStringLiteral("##");
        }
        renderer.printCheckItem(target.canvas(), placed, xMove_, yMove_, k.name, value, separator);
    }
}

// The template's layout and the kind's printable items, read once per
// prepared document: a batch of a thousand slips does not query them a
// thousand times, and a new prepare always reads them afresh.
void PrintJob::loadLayout() {
    if (layoutLoaded_) return;
    layout_ = catalog_.loadTemplateItems(templateId_);
    layoutByName_.clear();
    for (const auto& item : layout_) {
        const QString k = key(item.name);
        const auto it = layoutByName_.constFind(k);
        // With duplicate names, the row with the lowest rowId wins. The stored pointers point into
        // layout_, which changes only here, right before the index is rebuilt.
        if (it == layoutByName_.cend() || item.rowId < (*it)->rowId) layoutByName_.insert(k, &item);
    }
    kindItems_ = catalog_.loadKindItems(rules_.kindName, true);
    layoutLoaded_ = true;
}

void PrintJob::NewCheckPage() {
    if (!service_.printerReady) return;
    // A failed page break aborts the whole document.
    if (service_.target().newPage()) ++pages_;
    else printerFailed();
}

void PrintJob::PrinterTransEnd() {
    if (!service_.printerReady) return;
    // Ready is cleared before ending, so a second PrinterTransEnd does nothing.
    service_.printerReady = false;
    PrintTarget& target = service_.target();
    if (!target.endDocument()) {
        printerFailed();
        return;
    }
    // The sheet count is pages times copies, with copies at least 1: 3 pages and 2 copies report
    // 6.
    service_.report(sentMessage(target.currentPrinterName(), pages_ * std::max(1, target.copies())));
}

QString PrintJob::sentMessage(const QString& printerName, int sheets) {
    return QStringLiteral("已发送到 %1，%2 张").arg(printerName).arg(sheets);
}

void PrintJob::AbortPrint() {
    // Unlike printerFailed, this shows no error message.
    service_.target().abortDocument();
    service_.printerReady = false;
}

// A printer that fails never leaves a document open or the job ready.
void PrintJob::printerFailed() {
    // Ready is cleared first, so no later step of this transaction reaches the target.
    service_.printerReady = false;
    service_.target().abortDocument();
    service_.sink().error(kPrinterFailed, kHint);
}

}  // namespace printing
