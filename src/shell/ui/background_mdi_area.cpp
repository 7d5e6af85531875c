#include "shell/ui/background_mdi_area.h"

#include <QImageReader>
#include <QPainter>
#include <QResizeEvent>

namespace shell {

BackgroundMdiArea::BackgroundMdiArea(QWidget* parent) : QMdiArea(parent) {
    setBackground(QColor(128, 128, 128));
}

bool BackgroundMdiArea::setPictureFile(const QString& file) {
    file_ = QImageReader(file).canRead() ? file : QString();
    scaled_ = QPixmap();
    viewport()->update();
    return !file_.isEmpty();
}

void BackgroundMdiArea::clearPicture() {
    file_.clear();
    scaled_ = QPixmap();
    viewport()->update();
}

void BackgroundMdiArea::setPictureShown(bool shown) {
    shown_ = shown;
    viewport()->update();
}

void BackgroundMdiArea::paintEvent(QPaintEvent* event) {
    QMdiArea::paintEvent(event);
    if (!shown_ || file_.isEmpty()) return;
    const QSize size = viewport()->size();
    // Decoding once per size keeps repaints cheap while windows move over it.
    if (scaled_.size() != size) {
        QImageReader reader(file_);
        reader.setScaledSize(size);
        const QImage img = reader.read();
        if (img.isNull()) return;
        scaled_ = QPixmap::fromImage(img);
    }
    QPainter p(viewport());
    p.drawPixmap(0, 0, scaled_);
}

void BackgroundMdiArea::resizeEvent(QResizeEvent* event) {
    QMdiArea::resizeEvent(event);
    viewport()->update();
}

}  // namespace shell
