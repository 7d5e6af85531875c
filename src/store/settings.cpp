/*
 * Keeps options in two stores: name/value rows of configtable in the main database, and INI files
 * under the run path whose handles are created on first use and owned here. Switches are stored as
 * text, read back through isOn and written as "yes" or "no". Debug.ini gets one key per call, and
 * DebugOutN keeps keys distinct within a run with a counter that only grows.
 */
#include "store/settings.h"

#include <QSqlError>
#include <QSqlQuery>

namespace store {

Settings::Settings(Database& db, const QString& runPath) : db_(db), runPath_(runPath) {
    // Ends the path with a slash so file names can be appended directly: "/opt/app" becomes
    // "/opt/app/", and userIni then opens "/opt/app/Config.ini".
    if (!runPath_.endsWith(u'/')) runPath_ += u'/';
}

QString Settings::getConfigByname(const QString& name) const {
    QSqlQuery q(db_.db());
    // Stored names are trimmed before the case-blind compare, so a row named " Theme " is found by
    // "theme"; when several rows match, the first row returned wins.
    if (!q.prepare(QStringLiteral("SELECT cvalue FROM configtable WHERE trim(cname) = ? COLLATE NOCASE"))) return {};
    q.addBindValue(name);
    // A failed query, a missing row and a stored empty value all come back as the same empty text.
    if (!q.exec() || !q.next()) return {};
    return q.value(0).toString();
}

bool Settings::setConfigByname(const QString& name, const QString& value, QString* error) {
    QSqlQuery q(db_.db());
    // No trimming: a stored name with a stray space is a different row.
    // Letter case does not count, as everywhere with option names.
    if (!q.prepare(QStringLiteral("UPDATE configtable SET cvalue = ? WHERE cname = ? COLLATE NOCASE"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    q.addBindValue(value);
    q.addBindValue(name);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    // Zero affected rows means no name matched, so the same query object is prepared again as an
    // insert and the two values are bound anew.
    if (q.numRowsAffected() > 0) return true;
    if (!q.prepare(QStringLiteral("INSERT INTO configtable(cvalue, cname) VALUES(?, ?)"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    q.addBindValue(value);
    q.addBindValue(name);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    return true;
}

bool Settings::isOn(const QString& value) {
    // The compare is exact and case-sensitive, so "Yes", "true" or " 1" count as off.
    return value == QLatin1String("1") || value == QLatin1String("yes");
}

bool Settings::getBoolOption(const QString& name) const { return isOn(getConfigByname(name)); }

bool Settings::setBoolOption(const QString& name, bool on, QString* error) {
    return setConfigByname(name, on ? QStringLiteral("yes") : QStringLiteral("no"), error);
}

QString Settings::getINIConfigByname(const QString& key) const {
    // userIni may create the handle, which changes user_, hence the cast away from const.
    return const_cast<Settings*>(this)->userIni().readString(QStringLiteral("Config"), key);
}

void Settings::setINIConfigByname(const QString& key, const QString& value) {
    userIni().writeString(QStringLiteral("Config"), key, value);
}

platform::IniFile& Settings::userIni() {
    if (!user_) user_ = std::make_unique<platform::IniFile>(runPath_ + QStringLiteral("Config.ini"));
    return *user_;
}

platform::IniFile& Settings::debugIni() {
    if (!debug_) debug_ = std::make_unique<platform::IniFile>(runPath_ + QStringLiteral("Debug.ini"));
    return *debug_;
}

// Every write is already on disk; a rewrite from the old handle would undo
// what others wrote since. Dropping it first saves only a pending batch.
platform::IniFile& Settings::OpenUserIniFile() {
    user_.reset();
    user_ = std::make_unique<platform::IniFile>(runPath_ + QStringLiteral("Config.ini"));
    return *user_;
}

platform::IniFile& Settings::OpenDebugInif() {
    debug_.reset();
    debug_ = std::make_unique<platform::IniFile>(runPath_ + QStringLiteral("Debug.ini"));
    return *debug_;
}

void Settings::DebugOut(const QString& key, const QString& text) {
    debugIni().writeString(QStringLiteral("debug"), key, text);
}

void Settings::DebugOutN(const QString& tag, const QString& text) {
    // Incremented before use, so two calls with tag "load" write the keys "load-1" and then
    // "load-2".
    ++debugCounter_;
    DebugOut(tag + u'-' + QString::number(debugCounter_), text);
}

}  // namespace store
