#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "store/sqlite_file.h"

namespace platform {
class MessageSink;
}
namespace store {
class Database;
class Settings;
}  // namespace store

namespace templates {

class Catalog;

// Limits for what a package may carry. A package comes from outside and is
// read as untrusted input: a file or value beyond these is refused.
struct PackageLimits {
    static constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
    static constexpr qint64 kMaxPictureBytes = 32LL * 1024 * 1024;
    static constexpr int kMaxName = 200;             // names and captions, characters
    static constexpr int kMaxText = 8000;            // other texts
    static constexpr int kMaxOptionValue = 65536;    // option values
};

// One template as a package holds it (its _CKTypeTable row).
struct PackageTemplate {
    int packageId = -1;
    QString fullName, firstName, describe, imgFile, checkBoxs;
    QVariant xMove, yMove, tHeight, tWidth, hvPrint, pWidth, pHeight;
    QByteArray picture;  // JPEG data, empty when none
};

// A package file opened for reading: read-only, never attached to the main
// database, every value length-checked before use.
class PackageReader {
public:
    // false with the reason when the file is not a readable package.
    bool open(const QString& file, QString* error = nullptr);
    void close() { file_.close(); }
    bool isOpen() const { return file_.isOpen(); }
    // Current format: the package has a readable _Config table.
    bool isCurrentFormat() const { return current_; }

    // Full names of the package's templates in stored order.
    QStringList fullNames(QString* error = nullptr) const;
    // The template's row (the first with that full name); nullopt with the
    // reason when missing or unusable.
    std::optional<PackageTemplate> loadTemplate(const QString& fullName, QString* error = nullptr) const;
    // How many item rows a package id has, counted up to limit + 1.
    qint64 itemCount(int packageId, qint64 limit, QString* error = nullptr) const;
    // Item rows of a package id, column name -> value, empty values replaced
    // by the package defaults.
    bool loadItems(int packageId, std::vector<QVariantMap>* items, QString* error = nullptr) const;
    // Option rows (name, value) of a package id.
    bool loadOptions(int packageId, std::vector<std::pair<QString, QString>>* options,
                     QString* error = nullptr) const;

private:
    store::SqliteFile file_;
    bool current_ = false;
};

// Checks that data is a JPEG picture that every window of the program can
// show: its decoded size within the picture allocation limit the windows
// load pictures with (Qt's). false with why.
bool checkJpegPicture(const QByteArray& data, QString* why);

// Why a template's values are outside what the program lets a template
// hold (TemplateLimits); empty when they are all within.
QString checkTemplateValues(const PackageTemplate& t);
QString checkItemValues(const std::vector<QVariantMap>& items);

struct TransferResult {
    int succeeded = 0;
    int failed = 0;
    QString message;  // the closing message, as said
};

// Moving templates between the database and package files.
class TemplatePackages {
public:
    // settings: where the last error is kept (ERROR/LASTERROR); may be null.
    TemplatePackages(store::Database& db, Catalog& catalog, platform::MessageSink& sink, const QString& runPath,
                     store::Settings* settings = nullptr);

    // Progress: done, total.
    using Progress = std::function<void(int, int)>;

    // Imports the named templates (all of the package when names is empty).
    // A file that is not a package says ":),数据包访问异常！" and changes nothing.
    TransferResult importPackage(const QString& file, const QStringList& names, const Progress& progress = {});
    // One template from an open package: one transaction, so a failure
    // leaves the database and the picture folder as they were. 1 / 0.
    int aInsertCheckType(const PackageReader& package, const QString& fullName);

    // Writes the named templates (full names or ids) into a new package file.
    TransferResult exportPackage(const QString& file, const QStringList& names, const Progress& progress = {});

    static QString importResultMessage(int succeeded, int failed);
    static QString exportResultMessage(int succeeded, int failed);
    static QString accessError() { return QStringLiteral(":),数据包访问异常！"); }
    // The name the export dialog proposes for the listed templates.
    static QString proposedPackageName(const QStringList& fullNames);

private:
    // Failed: the template is left out; WriteFailed: the package could not
    // be written (writeError says why) and the run stops.
    enum class ExportStep { Done, Failed, WriteFailed };
    ExportStep exportOne(store::SqliteFile& package, const QString& fullName, QString* writeError);
    void lastError(const QString& text);

    store::Database& db_;
    Catalog& catalog_;
    platform::MessageSink& sink_;
    QString runPath_;
    store::Settings* settings_;
};

}  // namespace templates
