#include "printing/ui/printer_port.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace printing::ui {

PrinterPort::PrinterPort() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printer_->setFullPage(false);
}

PrinterPort::~PrinterPort() {
    if (painter_.isActive()) abortDocument();
}

QStringList PrinterPort::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

QString PrinterPort::currentPrinterName() const { return printer_->printerName(); }

bool PrinterPort::selectPrinter(const QString& name) {
    if (!printerNames().contains(name)) return false;
    printer_->setPrinterName(name);
    return printer_->isValid();
}

bool PrinterPort::setOrientation(PageOrientation orientation, QString* error) {
    const auto o = orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (printer_->setPageOrientation(o)) return true;
    if (error) *error = QStringLiteral("the printer refused the orientation");
    return false;
}

PageOrientation PrinterPort::orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? PageOrientation::Landscape
                                                                          : PageOrientation::Portrait;
}

bool PrinterPort::setCopies(int copies, QString* error) {
    if (copies < 1) {
        if (error) *error = QStringLiteral("copies must be at least 1");
        return false;
    }
    printer_->setCopyCount(copies);
    if (printer_->copyCount() == copies) return true;
    if (error) *error = QStringLiteral("the printer refused the copy count");
    return false;
}

int PrinterPort::copies() const { return printer_->copyCount(); }

void PrinterPort::setDocumentTitle(const QString& title) { printer_->setDocName(title); }

QString PrinterPort::documentTitle() const { return printer_->docName(); }

bool PrinterPort::beginDocument(QString* error) {
    if (painter_.isActive()) abortDocument();
    if (painter_.begin(printer_.get())) return true;
    if (error) *error = QStringLiteral("the printer could not start the document");
    return false;
}

bool PrinterPort::newPage(QString* error) {
    if (painter_.isActive() && printer_->newPage()) return true;
    if (error) *error = QStringLiteral("the printer could not start a new page");
    return false;
}

bool PrinterPort::endDocument(QString* error) {
    if (painter_.isActive() && painter_.end() && printer_->printerState() != QPrinter::Error) return true;
    if (error) *error = QStringLiteral("the printer could not finish the document");
    return false;
}

void PrinterPort::abortDocument() {
    if (!painter_.isActive()) return;
    printer_->abort();
    painter_.end();
}

int PrinterPort::dpiX() const { return printer_->logicalDpiX(); }

int PrinterPort::dpiY() const { return printer_->logicalDpiY(); }

QPoint PrinterPort::physicalOffset() const {
    const QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer_->pageRect(QPrinter::DevicePixel).toRect();
    return page.topLeft() - paper.topLeft();
}

PrintTarget::SetupResult PrinterPort::runSetupDialog() {
    if (!printer_->isValid()) return SetupResult::Failed;
    QPrintDialog dialog(printer_.get(), dialogParent_);
    return dialog.exec() == QDialog::Accepted ? SetupResult::Accepted : SetupResult::Rejected;
}

void installSystemPrinter() {
    setSystemPrinterOpener([]() -> std::unique_ptr<PrintTarget> { return std::make_unique<PrinterPort>(); });
}

}  // namespace printing::ui
