/*
 * Reads named streams out of a sector-based compound file. open checks the header, gathers the
 * allocation-table sector numbers from the header and its extension chain, loads the table and
 * follows the directory chain. openStream must come after open: it scans the directory for a name
 * and sets up a CompoundStream. Large streams keep their sector list and are read lazily through a
 * read-ahead buffer, while small ones are copied whole from the mini stream into memory; every
 * chain walk checks bounds and loops.
 */
#include "platform/compound_file.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr int kHeaderFatEntries = 109;
// No workbook comes near this; a larger claim is a crafted file.
constexpr qint64 kMaxStream = qint64(1) << 30;
constexpr qint64 kReadAhead = 64 * 1024;

quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }

// Keeps the first reason only: a later failure never overwrites an error already set, and the
// result is always false.
bool failWith(QString* error, const QString& why) {
    if (error && error->isEmpty()) *error = why;
    return false;
}

}  // namespace

QString damagedFileMessage() {
    return QStringLiteral("文件已损坏或不完整（可能没有下载或复制完整），请重新取得文件");
}

QString craftedFileMessage(const QString& detail) {
    return QStringLiteral("文件结构异常（%1），疑似恶意构造或严重损坏，已停止读取").arg(detail);
}

bool CompoundStream::read(qint64 pos, char* out, qint64 n) {
    // A read past the stream's end fails rather than returning a short count.
    if (pos < 0 || n < 0 || n > size_ - pos) return false;
    // An empty sector list means the stream was loaded whole into data_, as a mini stream or an
    // empty one.
    if (sectors_.empty()) {
        if (n) std::memcpy(out, data_.constData() + pos, size_t(n));
        return true;
    }
    while (n > 0) {
        // Refills only when pos lies outside the buffered window; a read that spans windows loops
        // through several fills.
        if (pos < bufferStart_ || pos >= bufferStart_ + buffer_.size())
            if (!fill(pos)) return false;
        const qint64 k = std::min(n, bufferStart_ + buffer_.size() - pos);
        std::memcpy(out, buffer_.constData() + (pos - bufferStart_), size_t(k));
        pos += k;
        out += k;
        n -= k;
    }
    return true;
}

bool CompoundStream::fill(qint64 pos) {
    const size_t first = size_t(pos / sectorSize_);
    if (first >= sectors_.size()) return false;
    // Extends the buffer over sectors that lie consecutively in the file, up to 64 KiB: with
    // 512-byte sectors, at most 128 sectors are read in one call.
    size_t run = 1;
    while (qint64(run) * sectorSize_ < kReadAhead && first + run < sectors_.size() &&
           sectors_[first + run] == sectors_[first] + run)
        ++run;
    const qint64 start = qint64(first) * sectorSize_;
    // The length is cut at the stream's size, so the last window ends at the stream's end.
    const qint64 len = std::min(qint64(run) * sectorSize_, size_ - start);
    buffer_.resize(len);
    bufferStart_ = start;
    // File sector k starts at (k+1) times the sector size, because the header takes the first
    // slot.
    if (!file_->seek((qint64(sectors_[first]) + 1) * sectorSize_) ||
        file_->read(buffer_.data(), len) != len) {
        buffer_.clear();
        return false;
    }
    return true;
}

bool CompoundFile::readSector(quint32 sector, char* out, QString* error) {
    if (sector >= fileSectors_) return failWith(error, damagedFileMessage());
    const qint64 at = (qint64(sector) + 1) * sectorSize_;
    // Since sector is below fileSectors_, at least one byte lies past at, so len is positive.
    const qint64 len = std::min(sectorSize_, fileSize_ - at);
    if (!file_.seek(at) || file_.read(out, len) != len)
        return failWith(error, damagedFileMessage());
    std::memset(out + len, 0, size_t(sectorSize_ - len));  // a last sector cut short
    return true;
}

bool CompoundFile::chain(quint32 start, qint64 bytes, qint64 unit,
                         const std::vector<quint32>& table, std::vector<quint32>* out,
                         QString* error) const {
    out->clear();
    // A negative byte count follows the chain to its end, capped at the table size. Otherwise the
    // sector count is rounded up, so 1000 bytes in 512-byte units need 2, and the walk stops after
    // that many entries even if the chain goes on.
    const size_t need = bytes < 0 ? table.size() : size_t((bytes + unit - 1) / unit);
    if (need > table.size()) return failWith(error, damagedFileMessage());
    std::vector<bool> seen(table.size());
    quint32 s = start;
    while (out->size() < need) {
        if (s == kEndOfChain) {
            if (bytes < 0) break;
            return failWith(error, damagedFileMessage());  // shorter than its size
        }
        if (s >= table.size()) return failWith(error, damagedFileMessage());
        // A sector seen twice means a loop, reported as a crafted file instead of walking forever.
        if (seen[s]) return failWith(error, craftedFileMessage(QStringLiteral("扇区链循环")));
        seen[s] = true;
        out->push_back(s);
        s = table[s];
    }
    return true;
}

bool CompoundFile::open(const QString& path, QString* error) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failWith(error, QStringLiteral("文件无法打开（%1）").arg(file_.errorString()));
    fileSize_ = file_.size();
    char header[512];
    if (fileSize_ < 512 || file_.read(header, 512) != 512)
        return failWith(error, damagedFileMessage());
    if (std::memcmp(header, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        return failWith(error, damagedFileMessage());
    const int shift = u16(header + 30);
    // Only 512- or 4096-byte sectors (shift 9 or 12) and a mini-sector shift of 6 are accepted.
    if ((shift != 9 && shift != 12) || u16(header + 32) != 6)
        return failWith(error, craftedFileMessage(QStringLiteral("扇区大小")));
    // In version 3 files each directory entry holds only a 32-bit stream size; openStream reads 64
    // bits otherwise.
    version3_ = u16(header + 26) == 3;
    sectorSize_ = qint64(1) << shift;
    if (fileSize_ < sectorSize_) return failWith(error, damagedFileMessage());
    // Counts the whole or partial sectors after the header, capped so valid sector numbers stay
    // below the end-of-chain and free markers.
    fileSectors_ =
        quint32(std::min<qint64>((fileSize_ - 1) / sectorSize_, 0xFFFFFFF0));  // header excluded
    const quint32 fatSectors = u32(header + 44);
    const quint32 directoryStart = u32(header + 48);
    miniCutoff_ = u32(header + 56);
    miniFatStart_ = u32(header + 60);
    const quint32 difatStart = u32(header + 68);
    if (fatSectors == 0 || fatSectors > fileSectors_)
        return failWith(error, craftedFileMessage(QStringLiteral("分配表大小")));

    // Where the allocation table lies: 109 places in the header, the rest
    // in a chain of extension sectors, each ending with the next one's number.
    std::vector<quint32> fatAt;
    fatAt.reserve(fatSectors);
    for (int i = 0; i < kHeaderFatEntries && fatAt.size() < fatSectors; ++i)
        fatAt.push_back(u32(header + 76 + 4 * i));
    const int perSector = int(sectorSize_ / 4);
    QByteArray sector(int(sectorSize_), '\0');
    std::vector<bool> seen;
    // Each extension sector gives perSector-1 table sector numbers (127 with 512-byte sectors),
    // and its last word names the next one. The seen list is allocated only when an extension is
    // needed.
    for (quint32 s = difatStart; fatAt.size() < fatSectors;) {
        if (s >= fileSectors_) return failWith(error, damagedFileMessage());
        if (seen.empty()) seen.resize(fileSectors_);
        if (seen[s]) return failWith(error, craftedFileMessage(QStringLiteral("扇区链循环")));
        seen[s] = true;
        if (!readSector(s, sector.data(), error)) return false;
        for (int j = 0; j < perSector - 1 && fatAt.size() < fatSectors; ++j)
            fatAt.push_back(u32(sector.constData() + 4 * j));
        s = u32(sector.constData() + 4 * (perSector - 1));
    }
    // Entries past the end of the file can never be followed: not kept.
    fat_.assign(std::min<qint64>(qint64(fatSectors) * perSector, fileSectors_), kFree);
    for (size_t k = 0; k < fatAt.size() && k * perSector < fat_.size(); ++k) {
        if (!readSector(fatAt[k], sector.data(), error)) return false;
        const size_t n = std::min<size_t>(perSector, fat_.size() - k * perSector);
        for (size_t j = 0; j < n; ++j) fat_[k * perSector + j] = u32(sector.constData() + 4 * j);
    }
    // The directory has no recorded size, so its chain is followed to the end marker.
    if (!chain(directoryStart, -1, sectorSize_, fat_, &directory_, error)) return false;
    if (directory_.empty()) return failWith(error, damagedFileMessage());
    return true;
}

bool CompoundFile::openStream(const QStringList& names, CompoundStream* out, QString* error) {
    QByteArray sector(int(sectorSize_), '\0');
    const int perSector = int(sectorSize_ / 128);
    // best is the index in names of the best match so far, and only earlier names can replace it.
    // So the first listed name that exists wins, whatever the directory order.
    int best = names.size();
    quint32 start = 0, rootStart = kEndOfChain;
    qint64 size = 0, rootSize = 0;
    for (size_t k = 0; k < directory_.size(); ++k) {
        if (!readSector(directory_[k], sector.data(), error)) return false;
        for (int e = 0; e < perSector; ++e) {
            const char* d = sector.constData() + 128 * e;
            const int type = quint8(d[66]);
            qint64 length = version3_ ? qint64(u32(d + 120)) : qFromLittleEndian<qint64>(d + 120);
            // The very first entry must be the root (type 5); its start and size locate the mini
            // stream.
            if (k == 0 && e == 0) {
                if (type != 5) return failWith(error, damagedFileMessage());
                rootStart = u32(d + 116);
                rootSize = length;
                continue;
            }
            // Only type 2 entries are matched; other entry types are skipped.
            if (type != 2) continue;
            // The name length is in bytes and includes the terminating character. It is capped at
            // the 64-byte name field, so at most 31 characters are compared.
            const int nameBytes = std::min<int>(u16(d + 64), 64);
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(d), std::max(0, nameBytes / 2 - 1));
            for (int i = 0; i < best; ++i) {
                if (name.compare(names[i], Qt::CaseInsensitive) == 0) {
                    best = i;
                    start = u32(d + 116);
                    size = length;
                    break;
                }
            }
        }
    }
    // No match returns false without setting an error.
    if (best == names.size()) return false;
    if (size < 0 || size > fileSize_) return failWith(error, damagedFileMessage());
    if (size > kMaxStream)
        return failWith(error, QStringLiteral("文件太大，无法读取（超过 1 GB）"));
    out->file_ = &file_;
    out->size_ = size;
    out->sectorSize_ = sectorSize_;
    out->sectors_.clear();
    out->data_.clear();
    out->buffer_.clear();
    // Streams at or above the cutoff, and empty ones, are read from regular sectors on demand
    // through CompoundStream::read.
    if (size >= qint64(miniCutoff_) || size == 0)
        return chain(start, size, sectorSize_, fat_, &out->sectors_, error);

    // A small stream lives in the mini stream (the root entry's data), cut
    // into 64-byte sectors with a table of its own.
    if (rootSize < 0 || rootSize > fileSize_) return failWith(error, damagedFileMessage());
    std::vector<quint32> rootChain, miniFatChain, miniChain;
    if (!chain(rootStart, rootSize, sectorSize_, fat_, &rootChain, error) ||
        !chain(miniFatStart_, -1, sectorSize_, fat_, &miniFatChain, error))
        return false;
    std::vector<quint32> miniFat;
    miniFat.reserve(std::min<qint64>(qint64(miniFatChain.size()) * sectorSize_ / 4,
                                     rootSize / miniSectorSize_));
    for (quint32 s : miniFatChain) {
        if (!readSector(s, sector.data(), error)) return false;
        // The mini table is cut at one entry per mini sector of the root stream, since entries
        // beyond that could never be followed.
        for (int j = 0; j < sectorSize_ / 4 && qint64(miniFat.size()) < rootSize / miniSectorSize_; ++j)
            miniFat.push_back(u32(sector.constData() + 4 * j));
    }
    if (!chain(start, size, miniSectorSize_, miniFat, &miniChain, error)) return false;
    out->data_.resize(size);
    for (size_t i = 0; i < miniChain.size(); ++i) {
        const qint64 at = qint64(miniChain[i]) * miniSectorSize_;  // inside the mini stream
        const qint64 len = std::min(miniSectorSize_, size - qint64(i) * miniSectorSize_);
        // Mini sectors divide regular sectors evenly, so each one lies inside a single root
        // sector: with 512-byte sectors, mini sector 9 is at 576, in rootChain[1] at offset 64.
        const size_t rootSector = size_t(at / sectorSize_);
        if (rootSector >= rootChain.size()) return failWith(error, damagedFileMessage());
        if (!readSector(rootChain[rootSector], sector.data(), error)) return false;
        std::memcpy(out->data_.data() + i * miniSectorSize_, sector.constData() + at % sectorSize_,
                    size_t(len));
    }
    return true;
}

}  // namespace platform
