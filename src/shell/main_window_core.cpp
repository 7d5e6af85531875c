/*
 * Holds the main window's logic without any widget. It reads and toggles boolean options through
 * store::Settings, builds the window's texts and vendor URLs from Config.ini values, and keeps
 * registry values in step. It also clears the layout caches in the database, removes template
 * pictures that no template uses, and counts the rows of known tables. Failures are reported as
 * error messages on the MessageSink, which setMessageSink can replace later. LoadSysParam fills
 * options_ and the public popPrinterSetup and useDefaultDrawer fields, so those fields keep their
 * defaults until it has run.
 */
#include "shell/main_window_core.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrlQuery>

#include "platform/desktop.h"
#include "platform/message_sink.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/settings.h"

#ifndef BILLPRINT_VERSION_FULL
// With no full version defined, the short version stands in, and fullVersionText pads it with zero
// parts.
#define BILLPRINT_VERSION_FULL BILLPRINT_VERSION
#endif

namespace shell {

MainWindowCore::MainWindowCore(store::Database& db, store::Settings& settings, platform::MessageSink& sink)
    : db_(db), settings_(settings), sink_(&sink) {}

QString MainWindowCore::versionText() { return QStringLiteral(BILLPRINT_VERSION); }

QString MainWindowCore::fullVersionText() {
    QStringList parts = QStringLiteral(BILLPRINT_VERSION_FULL).split(u'.');
    while (parts.size() < 4) parts << QStringLiteral("0");
    return parts.mid(0, 4).join(u'.');
}

QString MainWindowCore::getRunPath() const { return settings_.runPath(); }

const SysOptions& MainWindowCore::LoadSysParam() {
    options_.needLogin = settings_.getBoolOption(options::NeedLogin);
    options_.popPrinterSetup = settings_.getBoolOption(options::PopPrinterSetup);
    options_.useDefaultDrawer = settings_.getBoolOption(options::UseDefaultDrawer);
    options_.systemBackground = settings_.getBoolOption(options::SystemBackground);
    options_.separateCompanyLists = settings_.getBoolOption(options::SeparateCompanyLists);
    // These are copied into the public fields the other windows read, so those windows see a
    // toggle only after this reload.
    popPrinterSetup = options_.popPrinterSetup;
    useDefaultDrawer = options_.useDefaultDrawer;
    return options_;
}

bool MainWindowCore::toggleOption(const QString& name, bool currentlyChecked) {
    QString why;
    const bool ok = settings_.setBoolOption(name, !currentlyChecked, &why);
    if (!ok) sink_->error(QStringLiteral("保存系统选项失败！") + why, QStringLiteral("错误"));
    // Reloaded even when the write failed, so options_ and the shared fields match what the
    // settings actually hold.
    LoadSysParam();
    return ok;
}

QString MainWindowCore::statusReadyText(int screenHeight) {
    // Screens shorter than 750 pixels get the low-resolution notice instead of the ready text, and
    // a height of exactly 750 counts as ready.
    return screenHeight < 750 ? QStringLiteral("显示器分辨率太低") : QStringLiteral("系统已就绪");
}

QString MainWindowCore::clockText(const QDateTime& now) {
    return QStringLiteral(" 当前时间：") + QLocale().toString(now, QLocale::ShortFormat);
}

QString MainWindowCore::archiveWarning(const QString& version) {
    return QStringLiteral("请不要从压缩包中直接运行软件，这样会使你的软件设置失效，建议：\n"
                          "  1、鼠标右击压缩包解压到非系统盘（例如： D:\\青岚软件笺易V") +
           version +
           QStringLiteral("\\，再运行）;\n"
                          "  2、使用软件前，请查看一下软件目录的：使用说明.txt; \n"
                          "  3、不明之处，请及时咨询青岚或访问正版软件官方网站寻求帮助！\n\n"
                          "—— 青岚软件 感谢您的支持");
}

QString MainWindowCore::caption() const {
    QString c = QStringLiteral("青岚票据打印V") + versionText();
    const QString site = vendorSite();
    // The welcome part is added only when vendorSite accepted the configured value.
    if (!site.isEmpty()) c += QStringLiteral("  欢迎访问 ") + site;
    return c;
}

QString MainWindowCore::shortName() const {
    return settings_.userIni().readString(QStringLiteral("Info"), QStringLiteral("nm"), QStringLiteral("青岚"));
}

QString MainWindowCore::exitQuestion() const {
    return QStringLiteral("真的要退出【") + shortName() + QStringLiteral("票据打印】系统吗？");
}

bool MainWindowCore::runPathIsInArchive() const { return getRunPath().contains(u'$'); }

QString MainWindowCore::vendorSite() const {
    // Trailing slashes are chopped so that callers can append paths beginning with '/' without
    // doubling the slash. Any value that is not an http or https URL with a host yields an empty
    // string, which turns the vendor commands off.
    QString s = settings_.userIni().readString(QStringLiteral("Info"), QStringLiteral("VendorSite")).trimmed();
    while (s.endsWith(u'/')) s.chop(1);
    const QUrl u(s);
    if (s.isEmpty() || !u.isValid() || u.host().isEmpty() ||
        (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")))
        return {};
    return s;
}

QString MainWindowCore::getProductInfoUrlParam() const {
    return QStringLiteral("pname=QLJY_SJFP&ptype=H1&ver=") + versionText();
}

QUrl MainWindowCore::vendorPage(const QString& pathAndQuery) const {
    const QString site = vendorSite();
    if (site.isEmpty()) return {};
    QString tail = pathAndQuery;
    // Picks the joiner for the product parameters. A path with no query gets '?', a query ending
    // in '?' or '&' takes them directly, and any other query gets '&'. For example, "/a" becomes
    // "/a?pname=..." and "/a?x=1" becomes "/a?x=1&pname=...".
    if (!tail.contains(u'?')) tail += u'?';
    else if (!tail.endsWith(u'?') && !tail.endsWith(u'&')) tail += u'&';
    return QUrl(site + tail + getProductInfoUrlParam());
}

QUrl MainWindowCore::browseTarget(const QString& address) const {
    const QString site = vendorSite();
    if (site.isEmpty()) return {};
    QString a = address;
    // Single quotes are stripped before parsing. The address is kept only when its scheme equals
    // the site's and its host matches ignoring case; anything else goes to the error-help page.
    a.remove(u'\'');
    const QUrl url(a);
    const QUrl home(site);
    if (url.isValid() && url.scheme() == home.scheme() && url.host().compare(home.host(), Qt::CaseInsensitive) == 0)
        return url;
    return vendorPage(QStringLiteral("/help.asp?help=errorurl"));
}

void MainWindowCore::syncRegistry(const QString& exePath) {
    bool ok = true;
    // The write is evaluated before "&& ok", so each differing value is still written after an
    // earlier write has failed, and a single error message covers all failures.
    if (platform::readRegistryValue(QStringLiteral("RunPath")) != getRunPath())
        ok = platform::writeRegistryValue(QStringLiteral("RunPath"), getRunPath()) && ok;
    if (platform::readRegistryValue(QStringLiteral("Version")) != versionText())
        ok = platform::writeRegistryValue(QStringLiteral("Version"), versionText()) && ok;
    // Written only when it changed: a settings file rewritten under a lock
    // on every start costs time for nothing.
    if (platform::readRegistryValue(QStringLiteral("FullPath")) != exePath)
        ok = platform::writeRegistryValue(QStringLiteral("FullPath"), exePath) && ok;
    if (!ok) sink_->error(QStringLiteral("注册表读写错误！"), QStringLiteral("错误"));
}

// Order matters: template rows are pruned first, so the later deletes from ckcontrol and DMTable
// also catch rows belonging to the templates just dropped.
QStringList MainWindowCore::cacheResetStatements() {
    return {
        // Every layout cache is built anew on next use.
        QStringLiteral("update ckTypeTable set IniFile=''"),
        QStringLiteral("DELETE FROM ckTypeTable WHERE TypeFirstName<>'' and TypeFirstName is not null and "
                       "TypeFirstName not in(select CheckTypeName from namedict)"),
        QStringLiteral("DELETE FROM ckcontrol WHERE checktypeid not in(select checktypeid from cktypetable)"),
        QStringLiteral("DELETE FROM ckcontrol WHERE ctlName not in(select CtlName from namedict);"),
        // Id 0 holds what all templates share.
        QStringLiteral("DELETE FROM DMTable WHERE checktypeid not in(select checktypeid from cktypetable) and "
                       "CheckTypeid<>0"),
    };
}

QStringList MainWindowCore::picturesToDelete(const QStringList& pictures, const QStringList& templateImgFiles) {
    // The fallback form picture of the templates, whatever the templates say.
    static const QStringList kept = {QStringLiteral("DHD_DEFAULT.JPG")};
    // Case is ignored by comparing upper-case names, and blank ImgFile values are skipped.
    QStringList used;
    for (const QString& f : templateImgFiles)
        if (!f.trimmed().isEmpty()) used << f.toUpper();
    QStringList out;
    for (const QString& name : pictures) {
        const QString upper = name.toUpper();
        // Any name containing "SYS_" in any case is a system picture and is never deleted.
        if (upper.contains(QLatin1String("SYS_")) || kept.contains(upper)) continue;
        bool inUse = false;
        // A picture counts as used when its upper-case name appears anywhere inside an ImgFile
        // value, so an ImgFile of "Image\a.jpg" keeps "A.JPG".
        for (const QString& u : used)
            if (u.contains(upper)) {
                inUse = true;
                break;
            }
        if (!inUse) out << name;
    }
    return out;
}

MainWindowCore::CacheResetResult MainWindowCore::resetCaches(const QString& imageDir) {
    CacheResetResult r;
    {
        // Each query lives in its own scope, so it is destroyed before the next query on the same
        // connection is made.
        QSqlQuery q(db_.db());
        for (const QString& sql : cacheResetStatements()) {
            // A failed statement skips the remaining ones, but picture removal below still runs;
            // r.ok tells the caller what happened.
            if (!q.exec(sql)) {
                r.ok = false;
                r.error = q.lastError().text();
                sink_->error(QStringLiteral("清除软件缓存失败！") + r.error, QStringLiteral("错误"));
                break;
            }
        }
    }
    QStringList imgFiles;
    {
        QSqlQuery q(db_.db());
        // templatesRead is false when the select fails, and the loop then reads nothing.
        r.templatesRead = q.exec(QStringLiteral("SELECT ImgFile FROM CKTypeTable"));
        while (r.templatesRead && q.next()) imgFiles << q.value(0).toString();
    }
    // Without the template list every picture could look unused: keep them all.
    if (!r.templatesRead) return r;
    QDir dir(imageDir);
    const QStringList pictures =
        dir.entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : picturesToDelete(pictures, imgFiles))
        if (QFile::remove(dir.filePath(name))) r.deletedPictures << name;
    return r;
}

int MainWindowCore::CountTableAllRows(const QString& table) {
    QString known;
    // The given name is trimmed and matched against the main tables ignoring case. Only the listed
    // spelling, quoted, is put into the SQL, so an unknown name never reaches the database.
    for (const auto& t : store::mainTables())
        if (t.name.compare(table.trimmed(), Qt::CaseInsensitive) == 0) known = t.name;
    QSqlQuery q(db_.db());
    QString why;
    if (known.isEmpty()) {
        why = QStringLiteral("没有这个表");
    } else if (q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(store::quoteIdentifier(known))) && q.next()) {
        return q.value(0).toInt();
    } else {
        why = q.lastError().text();
    }
    // The error text shows the name as the caller passed it, not the matched spelling.
    sink_->error(QStringLiteral("计算表格总数失败:") + table + u'-' + why, QStringLiteral("错误"));
    return 0;
}

QString MainWindowCore::setDefaultPrinter(const QString& name, const QStringList& installedPrinters) {
    QString want = name.trimmed();
    // A blank name falls back to the stored DefaultPrinter option, and when that is blank too
    // nothing is chosen.
    if (want.isEmpty()) want = settings_.getConfigByname(options::DefaultPrinter).trimmed();
    if (want.isEmpty()) return {};
    for (const QString& p : installedPrinters) {
        if (p.compare(want, Qt::CaseInsensitive) == 0) {
            // Keeps the installed printer's own spelling, which is also the value returned.
            defaultPrinter_ = p;
            return p;
        }
    }
    return {};
}

QStringList MainWindowCore::calculatorCandidates() {
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),         QStringLiteral("mate-calc"),
            QStringLiteral("galculator"),       QStringLiteral("qalculate-qt"),  QStringLiteral("qalculate-gtk"),
            QStringLiteral("speedcrunch"),      QStringLiteral("xcalc")};
}

QString MainWindowCore::findCalculator() {
    for (const QString& c : calculatorCandidates()) {
        const QString path = QStandardPaths::findExecutable(c);
        // Candidates are tried in list order, so an earlier one wins when several are installed.
        if (!path.isEmpty()) return path;
    }
    return {};
}

std::vector<std::pair<QString, QStringList>> MainWindowCore::lockScreenCommands() {
    return {
        {QStringLiteral("dbus-send"),
         {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--type=method_call"),
          QStringLiteral("--dest=org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
          QStringLiteral("org.freedesktop.ScreenSaver.Lock")}},
        {QStringLiteral("loginctl"), {QStringLiteral("lock-session")}},
        {QStringLiteral("xdg-screensaver"), {QStringLiteral("lock")}},
    };
}

bool MainWindowCore::alert(const QString& text, const QString& caption, bool askYesNo) {
    // An empty caption shows nothing. An informational box always returns false; only a yes/no
    // question can give true.
    if (caption.isEmpty()) return false;
    if (askYesNo) return sink_->askYesNo(text, caption);
    sink_->inform(text, caption);
    return false;
}

}  // namespace shell
