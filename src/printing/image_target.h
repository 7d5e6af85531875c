#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "printing/print_target.h"

namespace printing {

// Prints into a picture of the paper: the template's paper at a chosen
// resolution, white or the form's own picture under the values. A document
// keeps its first page (the one a clerk checks before using up a form).
class ImageTarget : public PrintTarget {
public:
    explicit ImageTarget(int dpi = 150);
    ~ImageTarget() override;

    static QString printerName() { return QStringLiteral("PNG"); }

    // Drawn under the values, scaled to the paper (null: white paper).
    void setFormPicture(const QImage& picture) { form_ = picture; }

    QStringList printerNames() const override { return {printerName()}; }
    QString currentPrinterName() const override { return printerName(); }
    bool selectPrinter(const QString& name) override;
    bool setOrientation(PageOrientation orientation, QString* error = nullptr) override;
    PageOrientation orientation() const override { return orientation_; }
    bool setCopies(int copies, QString* error = nullptr) override;
    int copies() const override { return copies_; }
    void setDocumentTitle(const QString& title) override { title_ = title; }
    QString documentTitle() const override { return title_; }
    void setTemplatePaper(int widthTenths, int heightTenths) override;

    bool beginDocument(QString* error = nullptr) override;
    bool newPage(QString* error = nullptr) override;
    bool endDocument(QString* error = nullptr) override;
    void abortDocument() override;
    bool isPrinting() const override { return printing_; }

    QPainter* painter() override { return printing_ && pages_ == 1 ? &painter_ : &scratch_; }
    int dpiX() const override { return dpi_; }
    int dpiY() const override { return dpi_; }
    QPoint physicalOffset() const override { return {}; }

    // The first page of the last finished document.
    QImage page() const { return page_; }
    int pageCount() const { return pages_; }
    int paperWidth() const { return paperW_; }
    int paperHeight() const { return paperH_; }

    // A picture of w × h tenths of mm at dpi, its dots-per-metre set so that
    // point sizes come out at print size.
    static QImage paperImage(int w, int h, int dpi);
    // Why paper of w × h tenths of mm cannot be drawn at dpi (too large a
    // picture); empty when it can.
    static QString paperTooLarge(int w, int h, int dpi);

private:
    int dpi_;
    PageOrientation orientation_ = PageOrientation::Portrait;
    int copies_ = 1;
    QString title_;
    int paperW_ = 2300;
    int paperH_ = 1270;
    QImage form_;
    QImage page_;
    QImage scratchImage_;
    QPainter painter_;
    QPainter scratch_;  // later pages are drawn and thrown away
    bool printing_ = false;
    int pages_ = 0;
};

}  // namespace printing
