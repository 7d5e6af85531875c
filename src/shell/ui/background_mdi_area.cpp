#include "shell/ui/background_mdi_area.h"

#include <QPainter>
#include <QResizeEvent>

namespace shell {

BackgroundMdiArea::BackgroundMdiArea(QWidget* parent) : QMdiArea(parent) {
    setBackground(QColor(128, 128, 128));
}

void BackgroundMdiArea::setPicture(const QPixmap& picture) {
    picture_ = picture;
    scaled_ = QPixmap();
    viewport()->update();
}

void BackgroundMdiArea::clearPicture() { setPicture(QPixmap()); }

void BackgroundMdiArea::setPictureShown(bool shown) {
    shown_ = shown;
    viewport()->update();
}

void BackgroundMdiArea::paintEvent(QPaintEvent* event) {
    QMdiArea::paintEvent(event);
    if (!shown_ || picture_.isNull()) return;
    const QSize size = viewport()->size();
    // Scaling once per size keeps repaints cheap while windows move over it.
    if (scaled_.size() != size) scaled_ = picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(viewport());
    p.drawPixmap(0, 0, scaled_);
}

void BackgroundMdiArea::resizeEvent(QResizeEvent* event) {
    QMdiArea::resizeEvent(event);
    viewport()->update();
}

}  // namespace shell
