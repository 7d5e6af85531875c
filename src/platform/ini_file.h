#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// An INI file as Windows programs keep them: section and key names compare
// without case and keep the case they were first written with; lines the
// parser does not understand are kept when the file is rewritten. Every write
// reaches the disk before the call returns. Files are written in UTF-8; a
// legacy file that is not valid UTF-8 is read as GBK (GB18030).
class IniFile {
public:
    explicit IniFile(const QString& path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    QString fileName() const;

    QString readString(const QString& section, const QString& key,
                       const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Each returns false when the file could not be written; the value is
    // kept in memory either way.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

    // Several writes with one disk write at the end (layout caches).
    void beginBatch();
    bool endBatch();

    // Reads the file again from disk.
    void reload();
    // Writes the file now; false when that failed.
    bool flush();
    QString lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace platform
