/*
 * Shows information, error and yes/no messages as modal QMessageBox dialogs over parent_, putting
 * in a default caption when the caller gives none.
 */
#include "platform/ui/message_box_sink.h"

#include <QMessageBox>

namespace platform {

namespace {
QString orDefault(const QString& caption, const char* def) {
    return caption.isEmpty() ? QString::fromUtf8(def) : caption;
}
}  // namespace

void MessageBoxSink::inform(const QString& text, const QString& caption) {
    QMessageBox::information(parent_, orDefault(caption, "提示"), text);
}

void MessageBoxSink::error(const QString& text, const QString& caption) {
    QMessageBox::critical(parent_, orDefault(caption, "错误"), text);
}

bool MessageBoxSink::askYesNo(const QString& text, const QString& caption) {
    // The box is built by hand so its buttons can be relabelled; any way of closing it other than
    // Yes returns false.
    QMessageBox box(QMessageBox::Question, orDefault(caption, "提示"), text,
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setButtonText(QMessageBox::Yes, QStringLiteral("是"));
    box.setButtonText(QMessageBox::No, QStringLiteral("否"));
    return box.exec() == QMessageBox::Yes;
}

}  // namespace platform
