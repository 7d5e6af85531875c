#include "shell/ui/background_mdi_area.h"

#include <QFileInfo>
#include <QPainter>
#include <QResizeEvent>

namespace shell {

BackgroundMdiArea::BackgroundMdiArea(QWidget* parent) : QMdiArea(parent) {
    setBackground(QColor(128, 128, 128));
}

BackgroundMdiArea::~BackgroundMdiArea() {
    if (reading_.valid()) reading_.wait();
}

bool BackgroundMdiArea::setPictureFile(const QString& file) {
    clearPicture();
    // Even looking into the file loads the image plugins: all of that
    // happens on the reading thread.
    if (!QFileInfo(file).isFile()) return false;
    file_ = file;
    // QImage is reentrant: decoding on another thread overlaps the rest of
    // the start-up, and no paint waits for it: the picture is painted once
    // it is there (a file that is no picture leaves the plain background).
    QWidget* view = viewport();
    reading_ = std::async(std::launch::async, [file, view] {
        QImage img(file);
        // The area waits for this thread before it goes, so view is alive.
        QMetaObject::invokeMethod(view, qOverload<>(&QWidget::update), Qt::QueuedConnection);
        return img;
    });
    return true;
}

void BackgroundMdiArea::clearPicture() {
    if (reading_.valid()) reading_.wait();
    reading_ = {};
    file_.clear();
    picture_ = QImage();
    scaled_ = QPixmap();
    viewport()->update();
}

const QImage& BackgroundMdiArea::picture() {
    if (reading_.valid() && reading_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        picture_ = reading_.get();
    return picture_;
}

void BackgroundMdiArea::setPictureShown(bool shown) {
    shown_ = shown;
    viewport()->update();
}

void BackgroundMdiArea::paintEvent(QPaintEvent* event) {
    QMdiArea::paintEvent(event);
    if (!shown_ || file_.isEmpty()) return;
    const QSize size = viewport()->size();
    // Stretched once per size, so repaints stay cheap while windows move
    // over it; bilinear stretching is several times faster than
    // QImage::scaled and looks the same on this soft picture.
    if (scaled_.size() != size) {
        const QImage& img = picture();
        if (img.isNull()) return;
        scaled_ = QPixmap(size);
        QPainter s(&scaled_);
        s.setRenderHint(QPainter::SmoothPixmapTransform);
        s.drawImage(QRect(QPoint(0, 0), size), img);
    }
    QPainter p(viewport());
    p.drawPixmap(0, 0, scaled_);
}

void BackgroundMdiArea::resizeEvent(QResizeEvent* event) {
    QMdiArea::resizeEvent(event);
    viewport()->update();
}

}  // namespace shell
