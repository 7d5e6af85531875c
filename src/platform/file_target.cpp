#include "platform/file_target.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// A writer's temporary name beside the target: ".NAME-XXXXXX.part".
constexpr int kTempNameExtra = 13;

bool fail(QString* error, const QString& file, const QString& cause) {
    if (error) *error = QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(file), cause);
    return false;
}

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("这是一个文件夹");
    if (S_ISFIFO(mode)) return QStringLiteral("这是一个命名管道，不是普通文件");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("这是一个设备文件，不是普通文件");
    if (S_ISSOCK(mode)) return QStringLiteral("这是一个套接字，不是普通文件");
    return QStringLiteral("这不是普通文件");
}

QString causeOf(int err) {
    switch (err) {
        case ENOENT: return QStringLiteral("文件夹不存在");
        case EACCES:
        case EPERM: return QStringLiteral("没有权限");
        case ENAMETOOLONG: return QStringLiteral("文件名太长");
        case ENOTDIR: return QStringLiteral("路径中有一段不是文件夹");
        case ELOOP: return QStringLiteral("符号链接循环");
        case EROFS: return QStringLiteral("文件系统是只读的");
        case ENOSPC: return QStringLiteral("磁盘已满");
        default: return QString::fromLocal8Bit(std::strerror(err));
    }
}

// The folder must exist and let us create (and rename) files in it.
bool checkFolder(const QString& file, const QString& folder, QString* error) {
    struct stat st;
    const QByteArray f = QFile::encodeName(folder);
    if (::stat(f.constData(), &st) != 0)
        return fail(error, file,
                    errno == ENOENT ? QStringLiteral("文件夹不存在：%1").arg(folder)
                                    : causeOf(errno) + QStringLiteral("：") + folder);
    if (!S_ISDIR(st.st_mode)) return fail(error, file, QStringLiteral("%1 不是文件夹").arg(folder));
    if (::access(f.constData(), W_OK | X_OK) != 0)
        return fail(error, file, QStringLiteral("没有权限在文件夹 %1 中创建文件").arg(folder));
    return true;
}

}  // namespace

bool checkOutputFile(const QString& path, OutputFile* out, QString* error) {
    *out = OutputFile();
    if (path.trimmed().isEmpty()) return fail(error, path, QStringLiteral("没有给出文件名"));
    const QFileInfo info(path);
    QString target = info.absoluteFilePath();
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || path.endsWith(u'/')) return fail(error, path, kindOf(S_IFDIR));
    if (name.size() + kTempNameExtra > NAME_MAX)
        return fail(error, path,
                    QStringLiteral("文件名太长（%1 字节，最多 %2 字节）").arg(name.size()).arg(NAME_MAX - kTempNameExtra));
    if (QFile::encodeName(target).size() + kTempNameExtra >= PATH_MAX)
        return fail(error, path, QStringLiteral("路径太长"));

    struct stat st;
    if (::lstat(QFile::encodeName(target).constData(), &st) != 0) {
        if (errno != ENOENT) return fail(error, path, causeOf(errno));
        // Nothing there: a new file in an existing folder.
        if (!checkFolder(path, info.absolutePath(), error)) return false;
        out->writePath = target;
        return true;
    }
    if (S_ISLNK(st.st_mode)) {
        // Write to the file the link names; replacing the link would cut it.
        const QString linked = info.canonicalFilePath();
        if (linked.isEmpty())
            return fail(error, path, QStringLiteral("符号链接指向的文件不存在：%1").arg(info.symLinkTarget()));
        target = linked;
        if (::stat(QFile::encodeName(target).constData(), &st) != 0) return fail(error, path, causeOf(errno));
    }
    if (!S_ISREG(st.st_mode)) return fail(error, path, kindOf(st.st_mode));
    // Mode bits as well as access(): the super-user may write anything, but
    // a file marked read-only is the user saying "keep this".
    if ((st.st_mode & 0222) == 0 || ::access(QFile::encodeName(target).constData(), W_OK) != 0)
        return fail(error, path, QStringLiteral("文件是只读的，没有写入权限"));
    if (!checkFolder(path, QFileInfo(target).absolutePath(), error)) return false;
    out->writePath = target;
    out->replaces = true;
    out->mode = st.st_mode & 07777;
    out->owner = st.st_uid;
    out->group = st.st_gid;
    return true;
}

void keepReplacedAttributes(const OutputFile& file) {
    if (!file.replaces) return;
    const QByteArray p = QFile::encodeName(file.writePath);
    // Owner first: chown clears set-id bits, chmod then puts the mode back.
    // Another user's file keeps its owner only where we may give it away.
    if (::chown(p.constData(), file.owner, file.group) != 0) { /* not allowed: stays ours */ }
    ::chmod(p.constData(), file.mode);
}

QString inputFileProblem(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("文件不存在") : causeOf(errno);
    return S_ISREG(st.st_mode) ? QString() : kindOf(st.st_mode);
}

QString writeFailureCause(const QString& folder, const QString& reason) {
    struct statvfs vfs;
    if (::statvfs(QFile::encodeName(folder).constData(), &vfs) == 0 && vfs.f_bavail == 0)
        return QStringLiteral("磁盘已满");
    // A writer that gave up frees its room again (SQLite drops its journal):
    // its own words still say why.
    if (reason.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))) ||
        reason.contains(QLatin1String("database or disk is full")))
        return QStringLiteral("磁盘已满");
    return reason;
}

int removeStalePartFiles(const QString& folder) {
    static const QRegularExpression ours(QStringLiteral("^\\..+-[A-Za-z0-9]{6}\\.part$"));
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& e : entries) {
        if (!ours.match(e.fileName()).hasMatch()) continue;
        if (e.lastModified() >= dayAgo) continue;  // another writer may be busy with it
        if (QFile::remove(e.absoluteFilePath())) ++removed;
    }
    return removed;
}

}  // namespace platform
