#pragma once

#include <QString>
#include <memory>

#include "platform/ini_file.h"
#include "store/database.h"

namespace store {

// System options (configtable), the user INI file Config.ini and the debug
// log Debug.ini. Owned by the main window and handed to every window that
// keeps a setting.
class Settings {
public:
    Settings(Database& db, const QString& runPath);

    // configtable. get never reports: missing table, row or a failed query
    // give an empty text.
    QString getConfigByname(const QString& name) const;
    // Updates every row whose name matches exactly, inserts one when none
    // did. false with the database's reason in error.
    bool setConfigByname(const QString& name, const QString& value, QString* error = nullptr);
    // "1" or "yes" are on; anything else, also a missing row, is off.
    bool getBoolOption(const QString& name) const;
    static bool isOn(const QString& value);
    // Writes "yes" or "no".
    bool setBoolOption(const QString& name, bool on, QString* error = nullptr);

    // Config.ini, section "Config".
    QString getINIConfigByname(const QString& key) const;
    void setINIConfigByname(const QString& key, const QString& value);

    // The kept handles; opened on first use.
    platform::IniFile& userIni();
    platform::IniFile& debugIni();
    // Flush the current handle and open the file anew.
    platform::IniFile& OpenUserIniFile();
    platform::IniFile& OpenDebugInif();

    void DebugOut(const QString& key, const QString& text);
    // Key tag + "-" + a counter that starts at 1 each run.
    void DebugOutN(const QString& tag, const QString& text);

    Database& database() const { return db_; }
    QString runPath() const { return runPath_; }

private:
    Database& db_;
    QString runPath_;
    std::unique_ptr<platform::IniFile> user_;
    std::unique_ptr<platform::IniFile> debug_;
    int debugCounter_ = 0;
};

}  // namespace store
