#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>

#include "printing/print_target.h"

class QWidget;

namespace printing::ui {

// The system's printers (CUPS queues) as a print target. The painter's origin
// is the printable area, so the unprintable margins are reported and the
// renderer takes them off; every item lands at its place on the paper.
class PrinterPort : public PrintTarget {
public:
    PrinterPort();
    ~PrinterPort() override;

    QStringList printerNames() const override;
    QString currentPrinterName() const override;
    bool selectPrinter(const QString& name) override;

    bool setOrientation(PageOrientation orientation, QString* error = nullptr) override;
    PageOrientation orientation() const override;
    bool setCopies(int copies, QString* error = nullptr) override;
    int copies() const override;
    void setDocumentTitle(const QString& title) override;
    QString documentTitle() const override;
    // The page becomes the template's paper as it feeds: a standard size
    // when one matches exactly, else a custom size.
    void setTemplatePaper(int widthTenths, int heightTenths) override;
    bool templatePaperSupported(QString* why = nullptr) const override;

    bool beginDocument(QString* error = nullptr) override;
    bool newPage(QString* error = nullptr) override;
    bool endDocument(QString* error = nullptr) override;
    void abortDocument() override;
    bool isPrinting() const override { return painter_.isActive(); }

    QPainter* painter() override { return painter_.isActive() ? &painter_ : nullptr; }
    int dpiX() const override;
    int dpiY() const override;
    QPoint physicalOffset() const override;

    // QPrintDialog on the current printer, over the given parent window.
    SetupResult runSetupDialog() override;
    void setDialogParent(QWidget* parent) { dialogParent_ = parent; }

    // Made on first use: loading the printing system takes longer than
    // showing the main window, and many runs never print.
    QPrinter& printer() const;

private:
    bool applyPaper(PageOrientation orientation);

    int paperW_ = 0;  // 0: the driver's paper
    int paperH_ = 0;
    mutable std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    QWidget* dialogParent_ = nullptr;
};

// Lets headless code (the command line) open the system's printers.
void installSystemPrinter();

}  // namespace printing::ui
