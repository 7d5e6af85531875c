/*
 * Builds a frameless, always-on-top about dialog from a version string and an optional vendor home
 * URL. The constructor lays out the labels and arms a 15-second timer that accepts the dialog.
 * mousePressEvent closes the dialog on any click; when the click lands on the contacts label and
 * the URL is valid, it first opens the home page.
 */
#include "shell/ui/about_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/desktop.h"

namespace shell {

AboutWindow::AboutWindow(const QString& fullVersion, const QUrl& vendorHome, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), home_(vendorHome) {
    setObjectName(QStringLiteral("fm_About"));
    setStyleSheet(QStringLiteral("#fm_About { background: #f4f8fc; border: 1px solid #5a7fa8; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 22, 28, 22);
    auto* title = new QLabel(QStringLiteral("青岚票据打印软件"), this);
    title->setObjectName(QStringLiteral("lbTitle"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    auto* edition = new QLabel(QStringLiteral("单机版 for Linux"), this);
    auto* version = new QLabel(QStringLiteral("当前版本：") + fullVersion + QStringLiteral("(H1)"), this);
    version->setObjectName(QStringLiteral("lbVersion"));
    auto* notice = new QLabel(QStringLiteral("本软件受著作权法保护。未经许可，不得复制、修改或分发本软件的全部或部分。\n"
                                             "打印结果请以预印票据的实际位置为准，首次使用前请先校准打印偏移。"),
                              this);
    notice->setWordWrap(true);
    // With an invalid URL, the label shows a generic support line and gets no hand cursor, and
    // clicks on it only close the dialog.
    contacts_ = new QLabel(home_.isValid() ? QStringLiteral("技术支持与更新：") + home_.host()
                                           : QStringLiteral("技术支持：请联系软件提供方"),
                           this);
    contacts_->setObjectName(QStringLiteral("lbContacts"));
    if (home_.isValid()) contacts_->setCursor(Qt::PointingHandCursor);
    for (QLabel* l : {title, edition, version, notice, contacts_}) layout->addWidget(l);
    setFixedWidth(420);
    // Closes by itself.
    QTimer::singleShot(15000, this, &QDialog::accept);
}

void AboutWindow::mousePressEvent(QMouseEvent* event) {
    // The click position is in dialog coordinates, the same frame as the label's geometry because
    // the label is a direct child.
    if (home_.isValid() && contacts_->geometry().contains(event->position().toPoint())) platform::openUrl(home_);
    accept();
}

}  // namespace shell
