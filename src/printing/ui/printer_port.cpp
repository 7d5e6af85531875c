#include "printing/ui/printer_port.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace printing::ui {

PrinterPort::PrinterPort() = default;

QPrinter& PrinterPort::printer() const {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setFullPage(false);
    }
    return *printer_;
}

PrinterPort::~PrinterPort() {
    if (painter_.isActive()) abortDocument();
}

QStringList PrinterPort::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

QString PrinterPort::currentPrinterName() const { return printer().printerName(); }

bool PrinterPort::selectPrinter(const QString& name) {
    if (!printerNames().contains(name)) return false;
    printer().setPrinterName(name);
    return printer().isValid();
}

bool PrinterPort::setOrientation(PageOrientation orientation, QString* error) {
    const auto o = orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (printer().setPageOrientation(o)) return true;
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
    if (printer().copyCount() == copies) return true;
    if (error) *error = QStringLiteral("the printer refused the copy count");
    return false;
}

int PrinterPort::copies() const { return printer().copyCount(); }

void PrinterPort::setDocumentTitle(const QString& title) { printer().setDocName(title); }

QString PrinterPort::documentTitle() const { return printer().docName(); }

bool PrinterPort::beginDocument(QString* error) {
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
    if (painter_.isActive() && painter_.end() && printer().printerState() != QPrinter::Error) return true;
    if (error) *error = QStringLiteral("the printer could not finish the document");
    return false;
}

void PrinterPort::abortDocument() {
    if (!painter_.isActive()) return;
    printer().abort();
    painter_.end();
}

int PrinterPort::dpiX() const { return printer().logicalDpiX(); }

int PrinterPort::dpiY() const { return printer().logicalDpiY(); }

QPoint PrinterPort::physicalOffset() const {
    const QRect paper = printer().paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer().pageRect(QPrinter::DevicePixel).toRect();
    return page.topLeft() - paper.topLeft();
}

PrintTarget::SetupResult PrinterPort::runSetupDialog() {
    if (!printer().isValid()) return SetupResult::Failed;
    QPrintDialog dialog(&printer(), dialogParent_);
    return dialog.exec() == QDialog::Accepted ? SetupResult::Accepted : SetupResult::Rejected;
}

void installSystemPrinter() {
    setSystemPrinterOpener([]() -> std::unique_ptr<PrintTarget> { return std::make_unique<PrinterPort>(); });
}

}  // namespace printing::ui
