/*
 * Sets the application's default locale to Chinese (China) and installs Qt's own translations for
 * it, and draws the program icon in code. The icon is painted at six pixel sizes on a 64-unit
 * canvas scaled to each size, so every size shows the same picture.
 */
#include "shell/ui/desktop_look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QTranslator>

namespace shell {

bool installChineseLook(QApplication& app) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* qt = new QTranslator(&app);
    const bool loaded = qt->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // The translator is parented to the application but deleted right away when loading fails.
    if (loaded) QApplication::installTranslator(qt);
    else delete qt;
    return loaded;
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The factor maps the 64-unit drawing onto each pixmap, e.g. 0.25 for the 16-pixel one.
        p.scale(size / 64.0, size / 64.0);
        const QColor red(0xb0, 0x3a, 0x2e);
        p.setPen(QPen(red, 3));
        p.setBrush(QColor(0xff, 0xfb, 0xe8));
        p.drawRoundedRect(QRectF(6, 10, 52, 44), 3, 3);
        p.setPen(QPen(red, 2));
        p.drawLine(14, 24, 50, 24);
        p.drawLine(14, 34, 50, 34);
        p.drawLine(14, 44, 38, 44);
        QFont f = p.font();
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x1f, 0x4e, 0x9c));
        p.drawText(QRectF(38, 34, 18, 18), Qt::AlignCenter, QStringLiteral("¥"));
        // The painter is ended before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace shell
