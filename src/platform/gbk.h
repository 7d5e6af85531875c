#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Lengths and cuts counted the way the GBK code page counts them: an ASCII
// character is one byte, anything else two.
int gbkByteLength(const QString& text);
// The longest prefix of text whose GBK length is at most bytes; never splits
// a character.
QString gbkLeft(const QString& text, int bytes);

QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

}  // namespace platform
