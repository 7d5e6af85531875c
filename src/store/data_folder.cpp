/*
 * Chooses the run path and builds the fixed file paths from it. resolve() takes the first source
 * that gives a folder: the command line, BILLPRINT_HOME, the executable's folder if
 * isPortableFolder() accepts it, else the XDG data folder. runPath() resolves lazily unless
 * setRunPath() came first. Every path it returns is absolute with a trailing slash, so the fixed
 * names are simply appended.
 */
#include "store/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace store {

namespace {
// Empty until setRunPath() or the first runPath() call fills it; after that it is returned as it
// is.
QString g_runPath;

// Relative paths resolve against the current directory, e.g. "data/../x" run from /home/u becomes
// "/home/u/x/".
QString withSlash(QString p) {
    p = QDir::cleanPath(QDir(p).absolutePath());
    if (!p.endsWith(u'/')) p += u'/';
    return p;
}
}  // namespace

QString DataFolder::resolve(const QString& commandLineDir) {
    if (!commandLineDir.isEmpty()) return withSlash(commandLineDir);
    const QString env = qEnvironmentVariable("BILLPRINT_HOME");
    if (!env.isEmpty()) return withSlash(env);
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (isPortableFolder(exeDir)) return withSlash(exeDir);
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(base + QStringLiteral("/billprint"));
}

bool DataFolder::isPortableFolder(const QString& exeDir) {
    if (exeDir.isEmpty() || !QFileInfo(exeDir).isWritable()) return false;
    // An installed program (root can write /usr/local/bin too) keeps its data
    // with the user, never beside the system's programs.
    const QString clean = QDir::cleanPath(QDir(exeDir).absolutePath()) + u'/';
    // The trailing slash added above lets "/usr" itself match "/usr/", while a folder such as
    // "/optical" does not match "/opt/".
    for (const char* system : {"/usr/", "/bin/", "/sbin/", "/opt/", "/snap/"})
        if (clean.startsWith(QLatin1String(system))) return false;
    return true;
}

void DataFolder::setRunPath(const QString& path) { g_runPath = withSlash(path); }

QString DataFolder::runPath() {
    if (g_runPath.isEmpty()) g_runPath = resolve();
    return g_runPath;
}

QString DataFolder::mainDatabase() { return runPath() + QStringLiteral("Data/EPData.ini"); }
QString DataFolder::templateDatabase() { return runPath() + QStringLiteral("Data/Template.a01"); }
QString DataFolder::imageDir() { return runPath() + QStringLiteral("Image/"); }
QString DataFolder::cacheDir() { return runPath() + QStringLiteral("Temp/CheckIni/"); }
QString DataFolder::configIni() { return runPath() + QStringLiteral("Config.ini"); }
QString DataFolder::debugIni() { return runPath() + QStringLiteral("Debug.ini"); }

QString DataFolder::plainFileName(const QString& name) {
    QString n = name;
    // Backslashes count as separators too, so "..\x\a.txt" keeps only "a.txt".
    n.replace(u'\\', u'/');
    n = n.section(u'/', -1);
    n = n.trimmed();
    if (n == QLatin1String(".") || n == QLatin1String("..")) return QString();
    n.remove(QChar(0));
    return n;
}

}  // namespace store
