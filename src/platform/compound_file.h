#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// Messages for a legacy workbook that cannot be read, shared by the
// container and the workbook reader.
QString damagedFileMessage();
QString craftedFileMessage(const QString& detail);

// One stream of a compound file. A large stream is read in place, sector by
// sector as it is asked for, so it costs little memory; a small one (kept in
// the file's mini stream) is held whole.
class CompoundStream {
  public:
    qint64 size() const { return size_; }
    // Copies n bytes from pos; false when they are not all there.
    bool read(qint64 pos, char* out, qint64 n);

  private:
    friend class CompoundFile;
    bool fill(qint64 pos);

    QFile* file_ = nullptr;
    qint64 size_ = 0;
    qint64 sectorSize_ = 512;
    std::vector<quint32> sectors_;  // empty when data_ holds the stream
    QByteArray data_;
    QByteArray buffer_;  // read-ahead over contiguous sectors
    qint64 bufferStart_ = 0;
};

// Reads the container of legacy Office files (header, sector allocation
// table with its extension sectors, directory, mini stream). The file comes
// from outside: every sector number, chain and size is checked against the
// file before it is used, so a crafted file ends with a message, never a
// wild read, a loop or an allocation beyond the file's own size.
class CompoundFile {
  public:
    bool open(const QString& path, QString* error);
    // The stream named first in names (compared without case). False with
    // error left empty when there is none, with the reason when it cannot
    // be read.
    bool openStream(const QStringList& names, CompoundStream* out, QString* error);

  private:
    // The sectors of a chain in table holding bytes (all of it when bytes
    // is negative); unit is the sector size the table counts in.
    bool chain(quint32 start, qint64 bytes, qint64 unit, const std::vector<quint32>& table,
               std::vector<quint32>* out, QString* error) const;
    bool readSector(quint32 sector, char* out, QString* error);

    QFile file_;
    qint64 fileSize_ = 0;
    qint64 sectorSize_ = 512;
    qint64 miniSectorSize_ = 64;
    quint32 miniCutoff_ = 4096;
    bool version3_ = true;
    quint32 fileSectors_ = 0;  // sectors at least partly inside the file
    std::vector<quint32> fat_;
    std::vector<quint32> directory_;  // the directory's sectors
    quint32 miniFatStart_ = 0;
};

}  // namespace platform
