/*
 * Wraps one lazily created QPrinter and one QPainter as the system print target. Printer choice,
 * orientation, copies and title go straight to the QPrinter. A template paper size, once set, is
 * reapplied on every orientation change, so its width stays across the drawing. beginDocument
 * starts the painter on the printer, newPage and endDocument need it active, and abortDocument
 * cancels the job. installSystemPrinter registers a factory that makes a new PrinterPort on each
 * call.
 */
#include "printing/ui/printer_port.h"

#include <QPageLayout>
#include <QPageSize>
#include <cmath>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace printing::ui {

PrinterPort::PrinterPort() = default;

// printer_ is mutable so const getters can create it. setFullPage(false) puts the painter origin
// at the printable area, whose offset physicalOffset reports.
QPrinter& PrinterPort::printer() const {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setFullPage(false);
    }
    return *printer_;
}

// A job still open when the port is destroyed is aborted, not finished.
PrinterPort::~PrinterPort() {
    if (painter_.isActive()) abortDocument();
}

QStringList PrinterPort::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

QString PrinterPort::currentPrinterName() const { return printer().printerName(); }

bool PrinterPort::selectPrinter(const QString& name) {
    // A name the system does not list is refused before it reaches the QPrinter; a listed printer
    // can still fail isValid.
    if (!printerNames().contains(name)) return false;
    printer().setPrinterName(name);
    return printer().isValid();
}

namespace {

// The page as the paper stands upright in the printer: a landscape feed
// turns a W × H slip into an H × W page that the layout then turns back,
// as the PDF file does, so W runs across the drawing in either direction.
QPageSize uprightPaper(int w, int h, PageOrientation o) {
    // Tenths of a millimetre become millimetres, and landscape swaps the sides. Example: an 800 ×
    // 1400 slip fed landscape gives a 140 × 80 mm page.
    const QSizeF mm = o == PageOrientation::Landscape ? QSizeF(h / 10.0, w / 10.0) : QSizeF(w / 10.0, h / 10.0);
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

}  // namespace

// Zero or negative sizes keep the driver's paper and change nothing. Otherwise the page is rebuilt
// at once for the current orientation.
void PrinterPort::setTemplatePaper(int widthTenths, int heightTenths) {
    paperW_ = widthTenths;
    paperH_ = heightTenths;
    if (paperW_ > 0 && paperH_ > 0) applyPaper(orientation());
}

bool PrinterPort::applyPaper(PageOrientation orientation) {
    const QPageSize size = uprightPaper(paperW_, paperH_, orientation);
    const auto o = orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageLayout layout = printer().pageLayout();
    layout.setPageSize(size, QMarginsF());
    layout.setOrientation(o);
    // The result tells whether the driver took the layout; setOrientation checks the resulting
    // orientation instead.
    return printer().setPageLayout(layout);
}

bool PrinterPort::templatePaperSupported(QString* why) const {
    if (paperW_ <= 0 || paperH_ <= 0) return true;
    // Compared in the current orientation, so a landscape slip is compared as its swapped page.
    // Example: wanting 80 × 140 mm, a page of 80.4 × 140 passes, while 80.6 fails and fills why.
    const QSizeF want = uprightPaper(paperW_, paperH_, orientation()).size(QPageSize::Millimeter);
    const QSizeF got = printer().pageLayout().pageSize().size(QPageSize::Millimeter);
    // The driver may round a custom size to its own grid; half a millimetre
    // over a 30 cm slip is far below what a form tolerates.
    if (std::abs(want.width() - got.width()) <= 0.5 && std::abs(want.height() - got.height()) <= 0.5) return true;
    if (why)
        *why = QStringLiteral("打印机“%1”不支持票据纸张大小 %2×%3毫米，将按打印机当前的纸张打印；"
                              "连续打印多张时位置可能逐张偏移。")
                   .arg(currentPrinterName(), QString::number(paperW_ / 10.0), QString::number(paperH_ / 10.0));
    return false;
}

bool PrinterPort::setOrientation(PageOrientation orientation, QString* error) {
    const auto o = orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // With a template paper, the size is reapplied with the new orientation because the page size
    // depends on it. Success is judged by the layout's orientation afterwards, not by applyPaper's
    // result.
    if (paperW_ > 0 && paperH_ > 0) {
        applyPaper(orientation);
        if (printer().pageLayout().orientation() == o) return true;
    } else if (printer().setPageOrientation(o)) {
        return true;
    }
    if (error) *error = QStringLiteral("the printer refused the orientation");
    return false;
}

PageOrientation PrinterPort::orientation() const {
    return printer().pageLayout().orientation() == QPageLayout::Landscape ? PageOrientation::Landscape
                                                                          : PageOrientation::Portrait;
}

bool PrinterPort::setCopies(int copies, QString* error) {
    if (copies < 1) {
        if (error) *error = QStringLiteral("copies must be at least 1");
        return false;
    }
    printer().setCopyCount(copies);
    // The count is read back because the printer may not keep the requested one.
    if (printer().copyCount() == copies) return true;
    if (error) *error = QStringLiteral("the printer refused the copy count");
    return false;
}

int PrinterPort::copies() const { return printer().copyCount(); }

void PrinterPort::setDocumentTitle(const QString& title) { printer().setDocName(title); }

QString PrinterPort::documentTitle() const { return printer().docName(); }

bool PrinterPort::beginDocument(QString* error) {
    // An unfinished earlier document is aborted first, so each begin starts a fresh job.
    if (painter_.isActive()) abortDocument();
    if (painter_.begin(&printer())) return true;
    if (error) *error = QStringLiteral("the printer could not start the document");
    return false;
}

bool PrinterPort::newPage(QString* error) {
    if (painter_.isActive() && printer().newPage()) return true;
    if (error) *error = QStringLiteral("the printer could not start a new page");
    return false;
}

bool PrinterPort::endDocument(QString* error) {
    // Success needs an active painter, a clean end and a printer not in its error state.
    if (painter_.isActive() && painter_.end() && printer().printerState() != QPrinter::Error) return true;
    if (error) *error = QStringLiteral("the printer could not finish the document");
    return false;
}

void PrinterPort::abortDocument() {
    if (!painter_.isActive()) return;
    // abort is called while the painter is still active; the painter is ended after it.
    printer().abort();
    painter_.end();
}

int PrinterPort::dpiX() const { return printer().logicalDpiX(); }

int PrinterPort::dpiY() const { return printer().logicalDpiY(); }

QPoint PrinterPort::physicalOffset() const {
    // Printable area's top-left minus the paper's, in device pixels: the unprintable margin the
    // renderer takes off.
    const QRect paper = printer().paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer().pageRect(QPrinter::DevicePixel).toRect();
    return page.topLeft() - paper.topLeft();
}

PrintTarget::SetupResult PrinterPort::runSetupDialog() {
    // An invalid printer gives Failed without showing the dialog; otherwise accept or cancel
    // decides the result.
    if (!printer().isValid()) return SetupResult::Failed;
    QPrintDialog dialog(&printer(), dialogParent_);
    return dialog.exec() == QDialog::Accepted ? SetupResult::Accepted : SetupResult::Rejected;
}

void installSystemPrinter() {
    // Each call of the opener makes a new port with its own printer and no template paper.
    setSystemPrinterOpener([]() -> std::unique_ptr<PrintTarget> { return std::make_unique<PrinterPort>(); });
}

}  // namespace printing::ui
