/*
 * Writes a print job into a PDF file through a QSaveFile, so the named file changes only on a
 * successful commit. beginDocument opens the save file, builds a PdfDocument whose page is the
 * stored paper size in 0.1 mm, and starts the member painter on it. newPage and endDocument work
 * only while printing_ is set. endDocument ends the painter, releases the writer, then flushes and
 * commits. Every failure, and abortDocument, goes through discard, which ends the painter, drops
 * the writer and cancels the save file in that order.
 */
#include "printing/pdf_target.h"

#include <QDir>
#include <QFileInfo>

#include "printing/pdf_document.h"

namespace printing {

// The same dpi serves both axes, for dpiX, dpiY and the PdfDocument's pixel size.
PdfTarget::PdfTarget(const QString& fileName, int dpi) : fileName_(fileName), dpi_(dpi) {}

PdfTarget::~PdfTarget() { discard(); }

// Only the name "PDF" matches, with case ignored; a match selects nothing new, because there is
// one printer.
bool PdfTarget::selectPrinter(const QString& name) {
    return name.compare(printerName(), Qt::CaseInsensitive) == 0;
}

// The orientation is only recorded: beginDocument sizes the page from paperW_ and paperH_ alone.
bool PdfTarget::setOrientation(PageOrientation orientation, QString*) {
    orientation_ = orientation;
    return true;
}

bool PdfTarget::setCopies(int copies, QString* error) {
    if (copies < 1) {
        if (error) *error = QStringLiteral("copies must be at least 1");
        return false;
    }
    copies_ = copies;
    return true;
}

void PdfTarget::setTemplatePaper(int widthTenths, int heightTenths) {
    // A value below 1 falls back on its own: setTemplatePaper(0, 1480) gives 2300 × 1480.
    paperW_ = widthTenths < 1 ? 2300 : widthTenths;
    paperH_ = heightTenths < 1 ? 1270 : heightTenths;
}

bool PdfTarget::beginDocument(QString* error) {
    // Any document already open is cancelled first, so its save file never mixes with the new one.
    discard();
    // Each failure sets the message and tears down whatever was built, leaving printing_ false and
    // no partial file.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        discard();
        return false;
    };
    if (!QFileInfo(fileName_).absoluteDir().exists()) return fail(QStringLiteral("no such folder: ") + QFileInfo(fileName_).absolutePath());
    file_ = std::make_unique<QSaveFile>(fileName_);
    if (!file_->open(QIODevice::WriteOnly)) return fail(file_->errorString());
    // The page is drawn paperW_ wide and paperH_ high in either orientation.
    writer_ = std::make_unique<PdfDocument>(file_.get(), QSizeF(paperW_ / 10.0, paperH_ / 10.0), dpi_);
    writer_->setTitle(title_);
    writer_->setCreator(QStringLiteral("billprint"));
    // The painter draws on writer_, so writer_ must outlive it until painter_.end() or discard.
    if (!painter_.begin(writer_.get())) return fail(QStringLiteral("cannot start the PDF document"));
    printing_ = true;
    // The first page exists as soon as painting starts; each newPage adds one.
    pages_ = 1;
    return true;
}

bool PdfTarget::newPage(QString* error) {
    // Because of the short-circuit, writer_ is touched only while printing_ is set.
    if (!printing_ || !writer_->newPage()) {
        if (error) *error = QStringLiteral("no PDF document is open");
        return false;
    }
    ++pages_;
    return true;
}

bool PdfTarget::endDocument(QString* error) {
    if (!printing_) {
        if (error) *error = QStringLiteral("no PDF document is open");
        return false;
    }
    printing_ = false;
    // Ending the painter finishes the last page; ok() then reports any device write that failed
    // along the way.
    const bool painted = painter_.end() && writer_->ok();
    writer_.reset();
    // QSaveFile::commit() reports success when its last buffered write hit
    // a full disk (an empty file took the old one's place): flush first.
    if (!painted || !file_->flush() || !file_->commit()) {
        // If painting succeeded, the save file's own message explains the failed flush or commit.
        if (error) *error = painted ? file_->errorString() : QStringLiteral("the PDF document could not be finished");
        discard();
        return false;
    }
    file_.reset();
    return true;
}

void PdfTarget::abortDocument() { discard(); }

void PdfTarget::discard() {
    printing_ = false;
    // The painter is ended before writer_ is destroyed, because a QPainter must not stay active on
    // a deleted device.
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    if (file_) {
        // Cancelling makes the save file drop its temporary output, so an existing file of that
        // name stays untouched.
        file_->cancelWriting();
        file_.reset();
    }
}

}  // namespace printing
