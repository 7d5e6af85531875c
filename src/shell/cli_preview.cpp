/*
 * Draws one bill into a PNG image so it can be checked before a form is used. parse gathers the
 * options. cmdPreview then checks the dpi and the output path and reads the values, or fills in
 * the kind's sample contents. It opens the data folder and database, resolves the template and its
 * kind's rules, and sets the paper and form picture on an ImageTarget. It runs the same PrintJob
 * sequence as printing: PrintPrepare, PrinterTransBegin, SendCheckToPrinter, PrinterTransEnd. The
 * page is written through QSaveFile only after the job ends with no error counted by the
 * CommandSink. Usage errors exit 2, other failures 1.
 */
#include "shell/cli_preview.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include "platform/file_target.h"
#include "platform/message_sink.h"
#include "printing/image_target.h"
#include "printing/print_job.h"
#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "shell/cli_print.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "templates/catalog.h"

namespace shell {

namespace {

const char* kUsage =
    "usage: billprint preview --template ID_OR_FULL_NAME [--values FILE.json] --png OUT.png\n"
    "                         [--dpi N] [--no-form] [--data-dir DIR]\n";

// The options as typed; dpiText stays text so cmdPreview can range-check it and report the
// original text.
struct Options {
    QString templateRef, valuesFile, png, dpiText, dataDir;
    bool noForm = false;
};

// takeDataDirOption removes --data-dir from args first, so readOptions sees only the options
// listed here; false means a message and the usage are already on err.
bool parse(QStringList args, Options& o, QTextStream& err) {
    o.dataDir = takeDataDirOption(args);
    if (!readOptions(args,
                     {{"--template", &o.templateRef},
                      {"--values", &o.valuesFile},
                      {"--png", &o.png},
                      {"--dpi", &o.dpiText}},
                     {{"--no-form", &o.noForm}}, "preview", kUsage, err))
        return false;
    // --values may be left out because the kind's sample contents stand in for it.
    if (o.templateRef.isEmpty() || o.png.isEmpty()) {
        err << "billprint preview: --template and --png are required\n" << kUsage;
        return false;
    }
    return true;
}

}  // namespace

int cmdPreview(QStringList args, QTextStream& out, QTextStream& err) {
    Options o;
    if (!parse(args, o, err)) return 2;
    // 150 dpi unless given; "abc", "20" or "2000" are refused with exit 2, the same code as other
    // usage errors.
    int dpi = 150;
    if (!o.dpiText.isEmpty()) {
        bool ok = false;
        dpi = o.dpiText.toInt(&ok);
        if (!ok || dpi < 30 || dpi > 1200) {
            err << "billprint preview: --dpi needs a whole number from 30 to 1200, not " << o.dpiText << "\n";
            return 2;
        }
    }
    QString why;
    platform::OutputFile pngFile;
    // The output path is checked before any values or database are read, so a bad path fails at
    // once; pngFile.writePath is where QSaveFile later writes.
    if (!platform::checkOutputFile(o.png, &pngFile, &why)) {
        err << "billprint preview: " << why << "\n";
        return 1;
    }

    printing::MapValueSource values;
    QStringList named;
    if (!o.valuesFile.isEmpty()) {
        QString said;
        // readPrintValues writes messages that begin with the print command's name; they are
        // caught in a string and renamed to preview, and passed on even when the read succeeded.
        QTextStream why(&said);
        const bool read = readPrintValues(o.valuesFile, values, named, why);
        why.flush();
        err << said.replace(QStringLiteral("billprint print:"), QStringLiteral("billprint preview:"));
        if (!read) return 1;
    }

    const QString runPath = store::DataFolder::resolve(o.dataDir);
    if (!prepareDataFolder(runPath, &why)) {
        err << "billprint preview: " << why << "\n";
        return 1;
    }
    store::Database db;
    // prepareDataFolder on the resolved path must succeed first; mainDatabase is then looked up in
    // that folder.
    if (!db.open(store::DataFolder::mainDatabase(), &why)) {
        err << "billprint preview: " << why << "\n";
        return 1;
    }
    // The sink counts errors reported during the job; that count decides at the end whether
    // anything is written.
    CommandSink sink(err, "preview");
    templates::Catalog catalog(db, sink);
    const int templateId = findPrintTemplate(catalog, o.templateRef);
    // An id of 0 means no template matched, and loadTemplate is not called for it.
    const auto info = templateId > 0 ? catalog.loadTemplate(templateId) : std::nullopt;
    if (!info) {
        err << "billprint preview: unknown template: " << o.templateRef << "\n";
        return 1;
    }
    const QString kind = catalog.loadCheckTypeFirstNameByID(templateId);
    // A null rules pointer means the template's kind has no print job, so it cannot be drawn
    // either.
    const printing::BillKindRules* rules = printing::BillKindRules::forKind(kind);
    if (!rules) {
        err << "billprint preview: bills of the kind \"" << kind << "\" have no print job\n";
        return 1;
    }

    // Without a values file every item shows the kind's sample content; one
    // without any stays empty, as the empty field would print.
    if (o.valuesFile.isEmpty())
        for (const auto& k : catalog.loadKindItems(kind, true)) {
            const QString sample = k.data.trimmed();
            // Check boxes are ticked whatever their sample says; the type comparison ignores case
            // and surrounding spaces.
            if (k.type.trimmed().compare(QLatin1String("CHECKBOX"), Qt::CaseInsensitive) == 0)
                values.setChecked(k.name, true);
            else
                values.setValue(k.name, sample);
        }
    // Names are upper-cased so the warning below ignores case; hidden items are marked after the
    // values are filled, so neither samples nor the values file show them.
    QSet<QString> known;
    for (const auto& item : catalog.loadTemplateItems(templateId)) {
        known.insert(item.name.toUpper());
        if (!item.needShow) values.setHidden(item.name);
    }
    for (const QString& n : named)
        if (!known.contains(n.toUpper()))
            err << "billprint preview: warning: template " << templateId << " has no item " << n << "\n";

    printing::ImageTarget target(dpi);
    // A paper too large to draw is the template's fault, not a printer's.
    target.setTemplatePaper(info->pWidth, info->pHeight);
    // paperTooLarge returns an empty text when the paper can be drawn at this dpi, otherwise the
    // message to print.
    if (const QString tooLarge = printing::ImageTarget::paperTooLarge(target.paperWidth(), target.paperHeight(), dpi);
        !tooLarge.isEmpty()) {
        err << "billprint preview: " << tooLarge << "\n";
        return 1;
    }
    if (!o.noForm) {
        const QString picture =
            QDir(store::DataFolder::imageDir()).filePath(store::DataFolder::plainFileName(info->imgFile));
        QImageReader reader(picture);
        // A blank imgFile gives a null picture without reading; a null picture warns and leaves
        // the page white, but preview goes on.
        const QImage form = info->imgFile.trimmed().isEmpty() ? QImage() : reader.read();
        if (form.isNull())
            err << "billprint preview: warning: the form picture " << picture << " could not be read; "
                << "drawing on white paper\n";
        target.setFormPicture(form);
    }
    printing::PrintService service(target, sink);
    printing::PrintJob job(service, catalog, *rules);
    // A PrintPrepare that is not Ready exits 1 with no message of its own.
    if (job.PrintPrepare(templateId, info->describe) != printing::PrintJob::Prepared::Ready) return 1;
    // One copy is enough for a single image; printerReady false means the image target could not
    // start a page.
    job.PrinterTransBegin(1);
    if (!service.printerReady) {
        err << "billprint preview: the picture could not be drawn\n";
        return 1;
    }
    job.SendCheckToPrinter(values, printMoneyCode(db.db(), templateId));
    job.PrinterTransEnd();
    // Errors raised anywhere in the job, including missing items, stop the run before any file is
    // created.
    if (sink.errors > 0) {
        err << "billprint preview: nothing written\n";
        return 1;
    }

    // QSaveFile writes to a temporary file and replaces the target only on commit; cancelWriting
    // discards it, so a failure leaves any earlier file as it was.
    QSaveFile file(pngFile.writePath);
    // Flushed before the commit: a last buffered write on a full disk would
    // otherwise be committed as a whole picture.
    if (!file.open(QIODevice::WriteOnly) || !target.page().save(&file, "PNG") || !file.flush() || !file.commit()) {
        file.cancelWriting();
        err << "billprint preview: 无法写入 " << pngFile.writePath << "："
            << platform::writeFailureCause(QFileInfo(pngFile.writePath).absolutePath(), file.errorString()) << "\n";
        return 1;
    }
    // Called only after a successful commit, with the OutputFile that checkOutputFile filled.
    platform::keepReplacedAttributes(pngFile);
    // Paper sizes are in tenths of a millimetre: a width of 2100 is reported as 210 mm.
    out << "preview of " << info->fullName << " (" << target.paperWidth() / 10.0 << " x " << target.paperHeight() / 10.0
        << " mm at " << dpi << " dpi) written to " << o.png << "\n";
    return 0;
}

}  // namespace shell
