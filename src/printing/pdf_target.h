#pragma once

#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <memory>

#include "printing/print_target.h"

namespace printing {

class PdfDocument;

// Prints into a PDF file whose page is the template's paper (PWidth ×
// PHeight, as the designer shows it) in the template's orientation, with no
// margins, so every item lands exactly where the layout puts it. The file
// appears only when the document ends well; an aborted or failed document
// leaves nothing behind (an older file of that name stays as it was).
class PdfTarget : public PrintTarget {
public:
    explicit PdfTarget(const QString& fileName, int dpi = 600);
    ~PdfTarget() override;

    // The one "printer" of this target.
    static QString printerName() { return QStringLiteral("PDF"); }

    QStringList printerNames() const override { return {printerName()}; }
    QString currentPrinterName() const override { return printerName(); }
    bool selectPrinter(const QString& name) override;

    bool setOrientation(PageOrientation orientation, QString* error = nullptr) override;
    PageOrientation orientation() const override { return orientation_; }
    // A PDF holds one copy of each page; the count is kept for the record.
    bool setCopies(int copies, QString* error = nullptr) override;
    int copies() const override { return copies_; }
    void setDocumentTitle(const QString& title) override { title_ = title; }
    QString documentTitle() const override { return title_; }
    // Values below 1 take the designer's defaults, 2300 × 1270.
    void setTemplatePaper(int widthTenths, int heightTenths) override;

    bool beginDocument(QString* error = nullptr) override;
    bool newPage(QString* error = nullptr) override;
    bool endDocument(QString* error = nullptr) override;
    void abortDocument() override;
    bool isPrinting() const override { return printing_; }

    QPainter* painter() override { return printing_ ? &painter_ : nullptr; }
    int dpiX() const override { return dpi_; }
    int dpiY() const override { return dpi_; }
    QPoint physicalOffset() const override { return {}; }

    QString fileName() const { return fileName_; }
    int pageCount() const { return pages_; }
    // Paper of the pages, 0.1 mm, as drawn (width across, height down).
    int paperWidth() const { return paperW_; }
    int paperHeight() const { return paperH_; }

private:
    void discard();

    QString fileName_;
    int dpi_;
    PageOrientation orientation_ = PageOrientation::Portrait;
    int copies_ = 1;
    QString title_;
    int paperW_ = 2300;
    int paperH_ = 1270;
    bool printing_ = false;
    int pages_ = 0;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<PdfDocument> writer_;
    QPainter painter_;
};

}  // namespace printing
