#include "store/settings.h"

#include <QSqlError>
#include <QSqlQuery>

namespace store {

Settings::Settings(Database& db, const QString& runPath) : db_(db), runPath_(runPath) {
    if (!runPath_.endsWith(u'/')) runPath_ += u'/';
}

QString Settings::getConfigByname(const QString& name) const {
    QSqlQuery q(db_.db());
    if (!q.prepare(QStringLiteral("SELECT cvalue FROM configtable WHERE trim(cname) = ?"))) return {};
    q.addBindValue(name);
    if (!q.exec() || !q.next()) return {};
    return q.value(0).toString();
}

bool Settings::setConfigByname(const QString& name, const QString& value, QString* error) {
    QSqlQuery q(db_.db());
    // Exact name, no trimming: a stored name with a stray space is a different row.
    if (!q.prepare(QStringLiteral("UPDATE configtable SET cvalue = ? WHERE cname = ? COLLATE BINARY"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    q.addBindValue(value);
    q.addBindValue(name);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }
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
    return value == QLatin1String("1") || value == QLatin1String("yes");
}

bool Settings::getBoolOption(const QString& name) const { return isOn(getConfigByname(name)); }

QString Settings::getINIConfigByname(const QString& key) const {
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

platform::IniFile& Settings::OpenUserIniFile() {
    if (user_) user_->flush();
    user_ = std::make_unique<platform::IniFile>(runPath_ + QStringLiteral("Config.ini"));
    return *user_;
}

platform::IniFile& Settings::OpenDebugInif() {
    if (debug_) debug_->flush();
    debug_ = std::make_unique<platform::IniFile>(runPath_ + QStringLiteral("Debug.ini"));
    return *debug_;
}

void Settings::DebugOut(const QString& key, const QString& text) {
    debugIni().writeString(QStringLiteral("debug"), key, text);
}

void Settings::DebugOutN(const QString& tag, const QString& text) {
    ++debugCounter_;
    DebugOut(tag + u'-' + QString::number(debugCounter_), text);
}

}  // namespace store
