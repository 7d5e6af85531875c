/*
 * Prints the batch receiver list to one PDF of express slips. It reads the options, checks the
 * output file, prepares the data folder, and resolves a template that must be of the express slip
 * kind. It then fills each list row through a SlipFiller and sends it, one page at a time, through
 * a PrintJob onto a PdfTarget. Errors counted by the CommandSink decide whether the PDF counts as
 * written, and the printed rows are marked only after it is finished.
 */
#include "shell/cli_batch_print.h"

#include <QDir>
#include <QFileInfo>

#include "batch/receiver_list.h"
#include "batch/slip_fill.h"
#include "platform/file_target.h"
#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"

namespace shell {

namespace {

const char* kUsage =
    "usage: billprint batch-print --pdf OUT.pdf [--template ID_OR_FULL_NAME] [--rows all|unprinted]\n"
    "                             [--data-dir DIR]\n";
// The first name a template's kind must have. It is also the kind whose default template is used
// without --template, and whose print rules the job takes.
const QString kExpressKind = QStringLiteral("快递单");

}  // namespace

int cmdBatchPrint(QStringList args, QTextStream& out, QTextStream& err) {
    const QString dataDir = takeDataDirOption(args);
    QString pdf, templateRef, rows = QStringLiteral("all");
    // Each of the three options takes "--name=value" or "--name value", and a repeated option
    // keeps its last value. "--rows=unprinted" splits at the first equals sign into "--rows" and
    // "unprinted". A word not starting with "--" matches no option and is refused.
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString* target = nullptr;
        QString name = args[i], value;
        const qsizetype eq = name.indexOf(u'=');
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        }
        if (name == QLatin1String("--pdf")) target = &pdf;
        else if (name == QLatin1String("--template")) target = &templateRef;
        else if (name == QLatin1String("--rows")) target = &rows;
        if (!target) {
            err << "billprint batch-print: unexpected argument: " << args[i] << "\n" << kUsage;
            return 2;
        }
        // Only the spaced form needs the next argument.
        if (eq < 0 || !args[i].startsWith(QLatin1String("--"))) {
            if (i + 1 >= args.size()) {
                err << "billprint batch-print: " << name << " needs a value\n" << kUsage;
                return 2;
            }
            value = args[++i];
        }
        *target = value;
    }
    if (pdf.isEmpty()) {
        err << "billprint batch-print: --pdf is required\n" << kUsage;
        return 2;
    }
    if (rows != QLatin1String("all") && rows != QLatin1String("unprinted")) {
        err << "billprint batch-print: --rows is all or unprinted, not " << rows << "\n" << kUsage;
        return 2;
    }
    // Whatever stands at the PDF's name is checked before any work is done.
    QString why;
    platform::OutputFile pdfFile;
    if (!platform::checkOutputFile(pdf, &pdfFile, &why)) {
        err << "billprint batch-print: " << why << "\n";
        return 1;
    }

    if (!prepareDataFolder(store::DataFolder::resolve(dataDir), &why)) {
        err << "billprint batch-print: " << why << "\n";
        return 1;
    }
    store::Database db;
    if (!db.open(store::DataFolder::mainDatabase(), &why)) {
        err << "billprint batch-print: " << why << "\n";
        return 1;
    }
    CommandSink sink(err, "batch-print");
    templates::Catalog catalog(db, sink);
    int templateId = 0;
    if (templateRef.isEmpty()) {
        templateId = catalog.loadDefaultCheckTypeId(kExpressKind);
    } else {
        // A number counts as an id only when that template loads, otherwise 0. Any other text is
        // looked up as a full name, and a lookup that yields no number also leaves 0.
        bool isId = false;
        const int id = templateRef.toInt(&isId);
        templateId = isId ? (catalog.loadTemplate(id) ? id : 0)
                          : catalog.loadCheckTypeIDByTypeFullName(templateRef).toInt();
    }
    const auto info = templateId > 0 ? catalog.loadTemplate(templateId) : std::nullopt;
    // Every path meets this check. A template that does not load, or whose kind is not the express
    // slip kind, ends the command before the list is read.
    if (!info || catalog.loadCheckTypeFirstNameByID(templateId) != kExpressKind) {
        err << "billprint batch-print: no express slip template: "
            << (templateRef.isEmpty() ? QStringLiteral("(default)") : templateRef) << "\n";
        return 1;
    }

    batch::ReceiverList list(db.db());
    if (!list.ok()) {
        err << "billprint batch-print: " << list.lastError() << "\n";
        return 1;
    }
    batch::ListFilter filter;
    if (rows == QLatin1String("unprinted")) filter.printed = batch::ListFilter::Printed::Unprinted;
    const QList<qint64> ids = list.listIds(filter);
    if (ids.isEmpty()) {
        err << "billprint batch-print: the receiver list has no rows to print\n";
        return 1;
    }

    templates::LayoutCache cache(catalog);
    const auto ini = cache.OpenCheckInif(templateId);
    const auto filler = batch::SlipFiller::fromLayoutCache(ini.get());
    printing::PdfTarget target(pdfFile.writePath);
    printing::PrintService service(target, sink);
    printing::PrintJob job(service, catalog, *printing::BillKindRules::forKind(kExpressKind));
    // A preparation that is not Ready ends the command with 1, and nothing is printed here for it.
    if (job.PrintPrepare(templateId, info->describe) != printing::PrintJob::Prepared::Ready) return 1;
    auto pdfFailed = [&] {
        err << "billprint batch-print: 无法写入 " << pdfFile.writePath << "："
            << platform::writeFailureCause(QFileInfo(pdfFile.writePath).absolutePath(),
                                           QStringLiteral("PDF 文件未能写完"))
            << "\n";
        return 1;
    };
    job.PrinterTransBegin(0);
    // printerReady false after the transaction starts is reported as a PDF write failure.
    if (!service.printerReady) return pdfFailed();
    QList<qint64> printed;
    for (qint64 id : ids) {
        const QHash<QString, QString> row = list.row(id);
        if (row.isEmpty()) continue;  // deleted meanwhile
        printing::MapValueSource values = filler.valuesFor(row);
        // A new page starts before every slip but the first, so n rows give n pages.
        if (!printed.isEmpty()) job.NewCheckPage();
        job.SendCheckToPrinter(values);
        printed << id;
    }
    // Any error through the sink while sending aborts the whole job, so a PDF with missing slips
    // is never finished.
    if (sink.errors > 0) {
        job.AbortPrint();
        err << "billprint batch-print: nothing printed\n";
        return 1;
    }
    job.PrinterTransEnd();
    // Errors counted during PrinterTransEnd mean the PDF was not written to its end, so the rows
    // stay unmarked.
    if (sink.errors > 0) return pdfFailed();
    platform::keepReplacedAttributes(pdfFile);
    // Rows left unmarked print again with --rows unprinted: the run failed.
    if (!list.markPrinted(printed)) {
        err << "billprint batch-print: " << printed.size() << " slips printed to " << pdf
            << ", but they could not be marked as printed: " << list.lastError() << "\n";
        return 1;
    }
    out << "printed " << printed.size() << " slips of " << info->fullName << " to " << pdf << "\n";
    return 0;
}

}  // namespace shell
