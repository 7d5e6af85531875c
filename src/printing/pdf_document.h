#pragma once

#include <QPaintDevice>
#include <QSizeF>
#include <QString>
#include <memory>

class QIODevice;

namespace printing {

class PdfEngine;

// A PDF written page by page while a QPainter draws on it: text, lines,
// rectangles and filled paths in the pen's and brush's colour. Each drawn
// glyph carries the characters it was drawn for: a glyph that several
// characters share in the font (乙 and the radical ⼄), and a glyph that an
// OpenType substitution chose (a digit in a Latin run of a CJK font), read
// back as exactly the characters drawn. Glyphs are embedded as a subset
// of the face's own outlines. Images are not drawn.
class PdfDocument : public QPaintDevice {
  public:
    // The page is pageMm (width across, height down) as drawn; device
    // pixels are 1/dpi inch.
    PdfDocument(QIODevice* out, QSizeF pageMm, int dpi);
    ~PdfDocument() override;

    void setTitle(const QString& title);
    void setCreator(const QString& creator);

    // Ends the current page and starts the next; false when no painter is
    // active on the document.
    bool newPage();
    // False when writing to the device failed.
    bool ok() const;

    QPaintEngine* paintEngine() const override;

  protected:
    int metric(PaintDeviceMetric metric) const override;

  private:
    QSizeF pageMm_;
    int dpi_;
    std::unique_ptr<PdfEngine> engine_;
};

}  // namespace printing
