#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// The shell's "open" verb: a document with its default program, a page in
// the browser. false when the desktop could not open it.
bool openDocument(const QString& path);
bool openUrl(const QUrl& url);

// Registry values of the program (HKEY_CURRENT_USER\software\Qinglan\Jianyi\QLJY_SJFP),
// kept in the user's settings store. write gives false when the store
// could not be written.
bool writeRegistryValue(const QString& name, const QString& value);
QString readRegistryValue(const QString& name);

}  // namespace platform
