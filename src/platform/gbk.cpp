/*
 * Counts and cuts text by a one-byte-ASCII, two-bytes-otherwise rule, and converts text to and
 * from GB18030, using the local 8-bit encoding when no GB18030 codec is available.
 */
#include "platform/gbk.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {
// Counted per code point, not per UTF-16 unit, so a surrogate pair costs 2 like any other
// non-ASCII character.
int charBytes(char32_t c) { return c < 0x80 ? 1 : 2; }
}  // namespace

int gbkByteLength(const QString& text) {
    int n = 0;
    for (char32_t c : text.toUcs4()) n += charBytes(c);
    return n;
}

QString gbkLeft(const QString& text, int bytes) {
    int n = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A high surrogate with nothing after it is taken alone. Example: "a中b" with bytes 3 keeps
        // "a中" (1 + 2), since b would make 4.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (n + charBytes(c) > bytes) break;
        n += charBytes(c);
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QByteArray toGbk(const QString& text) {
    QStringEncoder enc("GB18030");
    // Without a GB18030 codec the local 8-bit encoding is used instead.
    if (!enc.isValid()) return text.toLocal8Bit();
    return enc(text);
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder dec("GB18030");
    if (!dec.isValid()) return QString::fromLocal8Bit(bytes);
    return dec(bytes);
}

}  // namespace platform
