/*
 * Renders a print job into a QImage of the template's paper instead of sending it to a printer.
 * beginDocument makes the picture from the paper given to setTemplatePaper, fills it white or with
 * the form picture, and opens painter_ on it. painter() hands out painter_ for page 1 only. After
 * newPage, drawing goes to a scratch picture that endDocument or abortDocument throws away.
 */
#include "printing/image_target.h"

#include <cmath>

#include "printing/item_renderer.h"

namespace printing {

ImageTarget::ImageTarget(int dpi) : dpi_(dpi) {}

ImageTarget::~ImageTarget() { abortDocument(); }

// Only the name "PNG" is accepted, in any case.
bool ImageTarget::selectPrinter(const QString& name) { return name.compare(printerName(), Qt::CaseInsensitive) == 0; }

bool ImageTarget::setOrientation(PageOrientation orientation, QString*) {
    orientation_ = orientation;
    return true;
}

bool ImageTarget::setCopies(int copies, QString* error) {
    if (copies < 1) {
        if (error) *error = QStringLiteral("copies must be at least 1");
        return false;
    }
    copies_ = copies;
    return true;
}

void ImageTarget::setTemplatePaper(int widthTenths, int heightTenths) {
    // Sizes below 1 tenth fall back to 2300 × 1270, the paper this class starts with.
    paperW_ = widthTenths < 1 ? 2300 : widthTenths;
    paperH_ = heightTenths < 1 ? 1270 : heightTenths;
}

namespace {
constexpr qint64 kMaxPicturePixels = 400'000'000;
}

QString ImageTarget::paperTooLarge(int w, int h, int dpi) {
    const int wpx = tenthsToPixels(w, dpi).value_or(0);
    const int hpx = tenthsToPixels(h, dpi).value_or(0);
    // At 150 dpi the starting paper of 2300 × 1270 tenths is 1358 × 750 pixels, far below the
    // limit.
    if (wpx > 0 && hpx > 0 && qint64(wpx) * hpx <= kMaxPicturePixels) return {};
    return QStringLiteral("纸张尺寸 %1 × %2 毫米在 %3 dpi 下过大，无法画出预览图，请检查模板的纸张尺寸")
        .arg(QString::number(w / 10.0, 'f', 1), QString::number(h / 10.0, 'f', 1))
        .arg(dpi);
}

QImage ImageTarget::paperImage(int w, int h, int dpi) {
    const int wpx = tenthsToPixels(w, dpi).value_or(0);
    const int hpx = tenthsToPixels(h, dpi).value_or(0);
    if (wpx <= 0 || hpx <= 0 || qint64(wpx) * hpx > kMaxPicturePixels) return {};
    QImage img(wpx, hpx, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return img;
    // Dots per metre come from dots per inch: 150 dpi gives 5906.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

bool ImageTarget::beginDocument(QString* error) {
    // Ends any painter still open on the old picture before page_ is replaced.
    abortDocument();
    // The picture is drawn as the page prints: paperW_ across, paperH_ down.
    page_ = paperImage(paperW_, paperH_, dpi_);
    if (page_.isNull()) {
        if (error) *error = QStringLiteral("the picture would be too large");
        return false;
    }
    page_.fill(Qt::white);
    if (!painter_.begin(&page_)) {
        if (error) *error = QStringLiteral("cannot draw the picture");
        return false;
    }
    if (!form_.isNull()) {
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        painter_.drawImage(QRect(0, 0, page_.width(), page_.height()), form_);
    }
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    printing_ = true;
    pages_ = 1;
    return true;
}

bool ImageTarget::newPage(QString* error) {
    if (!printing_) {
        if (error) *error = QStringLiteral("no document is open");
        return false;
    }
    // The scratch picture is made on the first newPage only; later pages draw over it, since
    // nothing drawn after page 1 is kept.
    if (!scratch_.isActive()) {
        scratchImage_ = paperImage(paperW_, paperH_, dpi_);
        scratch_.begin(&scratchImage_);
    }
    ++pages_;
    return true;
}

bool ImageTarget::endDocument(QString* error) {
    if (!printing_) {
        if (error) *error = QStringLiteral("no document is open");
        return false;
    }
    printing_ = false;
    if (scratch_.isActive()) scratch_.end();
    scratchImage_ = QImage();
    // page_ is kept for page(); the result is whether the painter could finish.
    return painter_.end();
}

void ImageTarget::abortDocument() {
    printing_ = false;
    if (painter_.isActive()) painter_.end();
    if (scratch_.isActive()) scratch_.end();
    scratchImage_ = QImage();
}

}  // namespace printing
