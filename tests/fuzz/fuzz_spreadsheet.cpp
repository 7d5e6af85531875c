// Spreadsheet files from customers: every reader, row by row. The first
// byte chooses the file type.
#include <QTemporaryDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

#include "platform/spreadsheet_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* kinds[] = {"xlsx", "ods", "xls", "csv", "txt", "et"};
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/in.") + QString::fromLatin1(kinds[data[0] % 6]);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
    }
    QString error;
    if (auto reader = platform::SpreadsheetReader::open(path, &error)) {
        platform::SheetRow row;
        for (int n = 0; n < 100000 && reader->nextRow(&row); ++n) {
        }
    }
    QFile::remove(path);
    return 0;
}
