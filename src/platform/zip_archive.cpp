/*
 * Reads members of a zip archive through libzip and turns libzip error codes into Chinese messages
 * for the user, most of them about spreadsheet files. ZipArchive opens the file and finds members
 * by name, ignoring case. ZipMember streams one member as a sequential QIODevice and counts the
 * inflated bytes against the size and ratio limits. ZipArchive::read builds on ZipMember to load a
 * small member whole. A ZipMember keeps a reference to its archive and uses the archive's handle,
 * so the archive must be opened first and must outlive the member.
 */
#include "platform/zip_archive.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// Codes that mean damage share one message, and so do the codes about passwords. Any other code
// falls back to libzip's own text, which is fetched through a zip_error_t that is set up and torn
// down around the call.
QString zipMessage(int code) {
    switch (code) {
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
        case ZIP_ER_EOF:
        case ZIP_ER_CRC:
        case ZIP_ER_READ:
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return QStringLiteral("文件已损坏或不完整（可能没有下载或复制完整），请重新取得文件");
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
        case ZIP_ER_ENCRNOTSUPP:
            return QStringLiteral("文件设置了密码，请先在表格软件中取消密码并另存后再导入");
        case ZIP_ER_NOENT:
            return QStringLiteral("文件不存在");
        case ZIP_ER_OPEN:
            return QStringLiteral("文件无法打开（没有读取权限或正被占用）");
        case ZIP_ER_MEMORY:
            return QStringLiteral("内存不足");
        default: {
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            const QString s = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            return QStringLiteral("文件无法读取：%1").arg(s);
        }
    }
}

// Any code from the damage group would give this text; ZIP_ER_CRC just selects it.
const QString kDamaged = zipMessage(ZIP_ER_CRC);

const QString kBomb =
    QStringLiteral("文件中的数据解压后异常庞大（疑似恶意构造的压缩文件），已停止读取");

}  // namespace

ZipArchive::~ZipArchive() {
    if (zip_) zip_discard(zip_);
}

bool ZipArchive::open(const QString& path, QString* error) {
    int code = 0;
    // QFile::encodeName turns the path into the local 8-bit file-name encoding that the C API
    // expects, and libzip writes its failure reason into code.
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip_) {
        // ZIP_CHECKCONS refuses some harmless writer quirks; a second try
        // without it still catches truncation when members are read.
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    }
    if (!zip_) {
        if (error) *error = zipMessage(code);
        return false;
    }
    // This is the size of the whole file on disk, headers included, and it is what totalCompressed
    // reports.
    fileSize_ = QFileInfo(path).size();
    return true;
}

QString ZipArchive::find(const QString& name) const {
    const QByteArray n = name.toUtf8();
    // zip_name_locate returns the index of the first case-insensitive match. The name is then
    // returned as stored, so that later calls to zip_stat by name match exactly.
    zip_int64_t i = zip_name_locate(zip_, n.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    if (i < 0) return QString();
    return QString::fromUtf8(zip_get_name(zip_, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
}

bool ZipArchive::contains(const QString& name) const {
    return !find(name).isEmpty();
}

// Reads in 64 KiB chunks through a ZipMember, so the member's own size and ratio limits apply, and
// then adds a 256 MiB (268435456-byte) cap on the total.
QByteArray ZipArchive::read(const QString& name, QString* error) const {
    ZipMember m(*this);
    if (!m.openMember(name, error)) return {};
    QByteArray all;
    char buf[65536];
    for (;;) {
        const qint64 n = m.read(buf, sizeof buf);
        // A read can fail with -1 or can leave a failure text behind. Either way the member's own
        // message is used when there is one.
        if (n < 0 || !m.failure().isEmpty()) {
            if (error)
                *error = m.failure().isEmpty() ? QStringLiteral("文件无法读取") : m.failure();
            return {};
        }
        if (n == 0) break;
        // Parts read whole (workbook, styles, shared strings) stay far below this.
        if (all.size() + n > (qint64(256) << 20)) {
            if (error) *error = kBomb;
            return {};
        }
        all.append(buf, n);
    }
    return all;
}

ZipMember::ZipMember(const ZipArchive& archive) : archive_(archive) {}

ZipMember::~ZipMember() {
    if (file_) zip_fclose(file_);
}

// The missing-member message names the requested name, both when no member matches and when
// zip_stat fails. Sizes that zip_stat cannot supply count as 0.
bool ZipMember::openMember(const QString& name, QString* error) {
    const QString stored = archive_.find(name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (stored.isEmpty() || zip_stat(archive_.handle(), stored.toUtf8().constData(), 0, &st) != 0) {
        if (error)
            *error = QStringLiteral("文件缺少必需的部分（%1），不是完整的表格文件").arg(name);
        return false;
    }
    compressed_ = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
    size_ = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
    // For example, 20 MiB stored in 100 KiB is rejected: it is above the 16 MiB floor and above
    // 100 × 100 KiB. Ten MiB stored in 10 KiB passes because it is below the floor. Anything above
    // 1 GiB always fails.
    if (size_ > ZipArchive::kMaxInflated ||
        (size_ > ZipArchive::kRatioFloor && size_ > compressed_ * ZipArchive::kMaxRatio)) {
        if (error) *error = kBomb;
        return false;
    }
    // The member is opened by the index that zip_stat returned, so its name is not looked up a
    // second time.
    file_ = zip_fopen_index(archive_.handle(), st.index, 0);
    if (!file_) {
        if (error) *error = zipMessage(zip_error_code_zip(zip_get_error(archive_.handle())));
        return false;
    }
    // QIODevice::read reaches readData only on an open device, so this must be the last step. Its
    // result becomes the result of openMember.
    return QIODevice::open(QIODevice::ReadOnly);
}

bool ZipMember::finish() {
    char buf[65536];
    for (;;) {
        const qint64 n = read(buf, sizeof buf);
        if (n < 0 || !failure_.isEmpty()) {
            // A -1 with no failure text, for example from a device that was never opened, is
            // reported as damage.
            if (failure_.isEmpty()) failure_ = kDamaged;
            return false;
        }
        if (n == 0) return true;
    }
}

double ZipMember::progress() const {
    // Example: 3 MiB inflated out of a stored size of 12 MiB gives 0.25. The value is capped at 1.
    return size_ > 0 ? std::min(1.0, double(inflated_) / double(size_)) : 0.0;
}

qint64 ZipMember::readData(char* data, qint64 maxSize) {
    // Once failure_ is set, every later read returns -1, so the first error sticks.
    if (!file_ || !failure_.isEmpty()) return -1;
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(maxSize));
    if (n < 0) {
        // libzip reports errors found while inflating, such as a checksum mismatch at the end of
        // the data, as a negative count, and the member's error code is mapped through zipMessage.
        failure_ = zipMessage(zip_error_code_zip(zip_file_get_error(file_)));
        return -1;
    }
    // The chunk is counted before it is checked, so the chunk that crosses a limit is itself
    // refused and never handed to the reader.
    inflated_ += n;
    // More than the stored size is damage (a changed bit in deflated data
    // does that); the stored sizes themselves were checked against the
    // limits, and what really comes out is counted against them too.
    if (size_ > 0 && inflated_ > size_) {
        failure_ = kDamaged;
        return -1;
    }
    if (inflated_ > ZipArchive::kMaxInflated ||
        (inflated_ > ZipArchive::kRatioFloor && inflated_ > compressed_ * ZipArchive::kMaxRatio)) {
        failure_ = kBomb;
        return -1;
    }
    return n;
}

}  // namespace platform
