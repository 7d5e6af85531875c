/*
 * Opens documents and links through the desktop's default handlers, and keeps named string values
 * in the user's native settings store under one fixed group.
 */
#include "platform/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSettings>

namespace platform {

bool openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool openUrl(const QUrl& url) { return url.isValid() && QDesktopServices::openUrl(url); }

namespace {
// Built afresh on each call; every value lives under the same organization and application scope,
// so writes and reads meet.
QSettings registry() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Qinglan"),
                     QStringLiteral("Jianyi"));
}
}  // namespace

bool writeRegistryValue(const QString& name, const QString& value) {
    QSettings s = registry();
    s.setValue(QStringLiteral("QLJY_SJFP/") + name, value);
    // sync() forces the write now, so status() reports whether this value actually reached the
    // store.
    s.sync();
    return s.status() == QSettings::NoError;
}

QString readRegistryValue(const QString& name) {
    // A name never written reads back as an empty string.
    return registry().value(QStringLiteral("QLJY_SJFP/") + name).toString();
}

}  // namespace platform
