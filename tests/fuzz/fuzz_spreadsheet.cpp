// Spreadsheet files from customers: every reader, row by row. The first
// byte chooses the file type; type 6 takes the rest as the workbook stream
// of a legacy .xls and wraps it in a valid container, so that mutations
// reach the workbook records instead of breaking the container first.
#include <QTemporaryDir>
#include <QFile>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/spreadsheet_reader.h"

namespace {

// Lays out 512-byte sectors: a header, the allocation table sectors, one directory sector, then
// the workbook as one chain of data sectors. Sector i begins at byte 512 × (1 + i), so the header
// is not counted.
QByteArray compoundFileAround(const QByteArray& workbook) {
    constexpr int S = 512;
    QByteArray stream = workbook;
    if (stream.size() < 4096) stream.append(4096 - stream.size(), '\0');  // past the mini stream
    // Example: a 100-byte workbook is padded to 4096 bytes, 8 data sectors; one table sector holds
    // 128 entries, enough for 1 + 1 + 8 = 10 sectors, so the output is 11 × 512 bytes.
    const int dataSectors = int((stream.size() + S - 1) / S);
    int fatSectors = 1;
    while (fatSectors * (S / 4) < fatSectors + 1 + dataSectors) ++fatSectors;
    QByteArray out(S * (1 + fatSectors + 1 + dataSectors), '\0');
    char* h = out.data();
    std::memcpy(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    auto put16 = [](char* p, quint16 v) { qToLittleEndian(v, p); };
    auto put32 = [](char* p, quint32 v) { qToLittleEndian(v, p); };
    put16(h + 24, 0x3E);
    put16(h + 26, 3);
    put16(h + 28, 0xFFFE);
    put16(h + 30, 9);
    put16(h + 32, 6);
    put32(h + 44, quint32(fatSectors));
    put32(h + 48, quint32(fatSectors));  // directory right after the table
    put32(h + 56, 4096);
    put32(h + 60, 0xFFFFFFFE);
    put32(h + 68, 0xFFFFFFFE);
    for (int i = 0; i < 109; ++i) put32(h + 76 + 4 * i, i < fatSectors ? quint32(i) : 0xFFFFFFFF);
    char* fat = h + S;
    // Every entry starts unused; the next loops overwrite the entries for the table sectors, the
    // directory's single-sector chain and the data chain.
    for (int i = 0; i < fatSectors * (S / 4); ++i) put32(fat + 4 * i, 0xFFFFFFFF);
    for (int i = 0; i < fatSectors; ++i) put32(fat + 4 * i, 0xFFFFFFFD);
    put32(fat + 4 * fatSectors, 0xFFFFFFFE);
    const int first = fatSectors + 1;
    // Each data sector links to the next, and the last one ends the chain with the same end mark
    // as the directory.
    for (int i = 0; i < dataSectors; ++i)
        put32(fat + 4 * (first + i), i + 1 < dataSectors ? quint32(first + i + 1) : 0xFFFFFFFE);
    char* dir = h + S * (1 + fatSectors);
    auto entry = [&](char* e, const char16_t* name, int type, quint32 start, quint32 size) {
        int n = 0;
        for (; name[n]; ++n) put16(e + 2 * n, name[n]);
        put16(e + 64, quint16(2 * n + 2));
        e[66] = char(type);
        e[67] = 1;
        put32(e + 68, 0xFFFFFFFF);
        put32(e + 72, 0xFFFFFFFF);
        put32(e + 76, 0xFFFFFFFF);
        put32(e + 116, start);
        put32(e + 120, size);
    };
    entry(dir, u"Root Entry", 5, 0xFFFFFFFE, 0);
    // The root entry's field at offset 76 is set to 1, the index of the Workbook entry written 128
    // bytes later.
    put32(dir + 76, 1);
    entry(dir + 128, u"Workbook", 2, quint32(first), quint32(stream.size()));
    std::memcpy(h + S * (1 + first), stream.constData(), size_t(stream.size()));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* kinds[] = {"xlsx", "ods", "xls", "csv", "txt", "et", "xls"};
    static QTemporaryDir dir;
    // Index 6 is the second xls entry, the only kind whose bytes are wrapped.
    const int kind = data[0] % 7;
    const QString path = dir.path() + QStringLiteral("/in.") + QString::fromLatin1(kinds[kind]);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
        if (kind == 6) bytes = compoundFileAround(bytes);
        f.write(bytes);
    }
    QString error;
    if (auto reader = platform::SpreadsheetReader::open(path, &error)) {
        platform::SheetRow row;
        // The 100000-row cap stops a reader that never runs out of rows from hanging the run; the
        // rows themselves are not examined.
        for (int n = 0; n < 100000 && reader->nextRow(&row); ++n) {
        }
    }
    QFile::remove(path);
    return 0;
}
