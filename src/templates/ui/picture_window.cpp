/*
 * A dialog that shows one picture in a centred scroll area and closes when the picture is clicked
 * or double-clicked. The constructor installs the dialog as event filter of the picture label,
 * showPicture fills the label and sizes the window, and eventFilter closes the dialog on a click.
 */
#include "templates/ui/picture_window.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace templates::ui {

PictureWindow::PictureWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmImageShow"));
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image1"));
    // Clicks on the label reach eventFilter only because of this filter.
    picture_->installEventFilter(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(picture_);
    scroll->setAlignment(Qt::AlignCenter);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(scroll);
}

void PictureWindow::showPicture(const QString& templateName, const QImage& image, QSize fit) {
    setWindowTitle(QStringLiteral("青岚软件-模板图片查看【") + templateName + QStringLiteral("】"));
    QPixmap pix = QPixmap::fromImage(image);
    if (fit.isValid()) pix = pix.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture_->setPixmap(pix);
    picture_->resize(pix.size());
    // The window follows the picture's size but stops at 1200 by 900 plus a 4-pixel margin; a
    // larger picture scrolls.
    resize(pix.size().boundedTo(QSize(1200, 900)) + QSize(4, 4));
}

bool PictureWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture_ &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace templates::ui
