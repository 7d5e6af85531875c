#pragma once

#include <QIODevice>
#include <QString>
#include <memory>

struct zip;
struct zip_file;

namespace platform {

// A zip file opened for reading members (libzip). Member data is read as a
// stream through ZipMember, guarded against members that inflate far past
// their stored size.
class ZipArchive {
  public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool open(const QString& path, QString* error);
    bool contains(const QString& name) const;
    // The member whose name matches case-insensitively, as stored; empty when none.
    QString find(const QString& name) const;
    // Whole small member (workbook, relationships, styles), or empty with error set.
    QByteArray read(const QString& name, QString* error) const;
    zip* handle() const { return zip_; }
    qint64 totalCompressed() const { return fileSize_; }

    // The largest a member may inflate to, and the ratio past which a member
    // above kRatioFloor bytes counts as a zip bomb.
    static constexpr qint64 kMaxInflated = qint64(1) << 30;
    static constexpr qint64 kMaxRatio = 100;
    static constexpr qint64 kRatioFloor = qint64(16) << 20;

  private:
    zip* zip_ = nullptr;
    qint64 fileSize_ = 0;
};

// One member read as a sequential device, for QXmlStreamReader.
class ZipMember : public QIODevice {
  public:
    explicit ZipMember(const ZipArchive& archive);
    ~ZipMember() override;
    bool openMember(const QString& name, QString* error);
    bool isSequential() const override { return true; }
    QString failure() const { return failure_; }
    qint64 compressedSize() const { return compressed_; }
    qint64 inflated() const { return inflated_; }
    double progress() const;
    // Reads what is left of the member, so that its checksum and size are
    // checked even when the reader needed less than all of it. false with
    // failure() set when the member is damaged.
    bool finish();

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    const ZipArchive& archive_;
    zip_file* file_ = nullptr;
    qint64 compressed_ = 0;
    qint64 size_ = 0;
    qint64 inflated_ = 0;
    QString failure_;
};

}  // namespace platform
