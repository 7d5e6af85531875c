/*
 * A frameless, always-on-top splash window of fixed size, centred on the primary screen, showing a
 * picture scaled to fill it. showForAMoment() shows it, waits in a local event loop until a 500 ms
 * single-shot timer fires, then hides it.
 */
#include "shell/ui/splash_screen.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace shell {

SplashScreen::SplashScreen(const QString& picture, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      image_(new QLabel(this)),
      timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("fm_Boot"));
    setFixedSize(370, 249);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setGeometry(rect());
    image_->setScaledContents(true);
    const QPixmap pix(picture);
    if (!pix.isNull()) image_->setPixmap(pix);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - rect().center());
    }
    timer_->setInterval(500);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        fired_ = true;
        emit timerFired();
    });
}

void SplashScreen::showForAMoment() {
    show();
    // repaint() paints the window at once, since no event loop is running yet to do it.
    repaint();
    QEventLoop loop;
    connect(this, &SplashScreen::timerFired, &loop, &QEventLoop::quit);
    timer_->start();
    // The nested loop keeps events flowing for the 500 ms; timerFired quits it.
    if (!fired_) loop.exec();
    hide();
}

}  // namespace shell
