/*
 * Moves bill templates between the application's database and a standalone SQLite package file, in
 * both directions. PackageReader opens a package read-only after integrity and table checks, then
 * hands out a template's type row, picture, items and options; readRows enforces per-column length
 * and number limits inside the query. Before importPackage and aInsertCheckType write anything,
 * checkTemplateValues, checkItemValues and checkJpegPicture validate the values read. The import
 * then replaces a same-named template in one database transaction, keeping its printer offsets,
 * feed direction and default flag, and saves the picture under a fresh name. exportPackage builds
 * the package in a hidden .part file beside the target, in one transaction with a savepoint per
 * template filled by exportOne, and renames it into place only when at least one template was
 * exported.
 */
#include "templates/template_package.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file_target.h"
#include "platform/message_sink.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/sql.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"
#include "templates/template_limits.h"
#include "templates/template_manager.h"

namespace templates {

namespace {

using L = PackageLimits;

// Decides how readRows converts a value: Text keeps the string as read, Int parses it as a number
// and rounds it to an int.
enum class Kind { Int, Text };

// A column that travels in a package, with the value that replaces an
// empty one (in both directions).
struct Column {
    // Same name in the application tables and the package tables; readRows matches it against a
    // table's columns without regard to case.
    const char* name;
    Kind kind;
    // Longest allowed text form of the value, in characters. readRows fetches maxLength + 1
    // characters, so a longer value is detectable and refused.
    int maxLength;
    // An invalid QVariant means no substitution. Otherwise this value replaces a null or blank
    // value after reading, so a blank CtlType reads as "Text" and a blank SrcX as 10.
    QVariant whenEmpty = {};
    // Also treats a numeric 0 as empty. In the lists below only CtlLH sets it, so a stored line
    // height of 0 reads as 50.
    bool zeroIsEmpty = false;
};

// Columns of the control rows, used both when exporting from CKControl and when importing from
// _ckControl, so a column added here travels both ways. QString() in BreakNum and InitValue is a
// valid QVariant, so a null value there becomes an empty string instead of staying null.
const std::vector<Column>& itemColumns() {
    static const std::vector<Column> c = {
        {"CtlName", Kind::Text, L::kMaxName},
        {"CtlCName", Kind::Text, L::kMaxName},
        {"CtlType", Kind::Text, L::kMaxName, QStringLiteral("Text")},
        {"CtlX", Kind::Int, 40},
        {"CtlY", Kind::Int, 40},
        {"CtlW", Kind::Int, 40},
        {"CtlH", Kind::Int, 40},
        {"CtlLH", Kind::Int, 40, 50, true},
        {"SrcX", Kind::Int, 40, 10},
        {"SrcY", Kind::Int, 40, 10},
        {"SrcH", Kind::Int, 40, 20},
        {"SrcW", Kind::Int, 40, 50},
        {"NeedPrint", Kind::Int, 40, 1},
        {"NeedShow", Kind::Int, 40, 1},
        {"CtlFontName", Kind::Text, L::kMaxName},
        {"CtlFontSize", Kind::Int, 40},
        {"BreakFontSize", Kind::Int, 40, 7},
        {"Bold", Kind::Int, 40, 0},
        {"Italic", Kind::Int, 40, 0},
        {"UnderLine", Kind::Int, 40, 0},
        {"FitParam", Kind::Text, L::kMaxName},
        {"BreakNum", Kind::Text, L::kMaxName, QString()},
        {"InitValue", Kind::Text, L::kMaxText, QString()},
        {"ShowOrd", Kind::Int, 40, 0},
        // Colour and alignment travel too, so a template prints the same
        // after the move.
        {"CtlFontColor", Kind::Text, L::kMaxName},
        {"Align", Kind::Text, L::kMaxName},
    };
    return c;
}

// Columns of the template's type row. None has a replacement value, so an absent or blank column
// stays null; loadTemplate copies these onto PackageTemplate.
const std::vector<Column>& typeColumns() {
    static const std::vector<Column> c = {
        {"CheckTypeID", Kind::Int, 40},        {"TypeName", Kind::Text, L::kMaxName},
        {"TypeFirstName", Kind::Text, L::kMaxName}, {"TypeDescribe", Kind::Text, L::kMaxName},
        {"XMove", Kind::Int, 40},              {"YMove", Kind::Int, 40},
        {"THeight", Kind::Int, 40},            {"TWidth", Kind::Int, 40},
        {"HVPrint", Kind::Int, 40},            {"PWidth", Kind::Int, 40},
        {"PHeight", Kind::Int, 40},            {"ImgFile", Kind::Text, L::kMaxName},
        {"CheckBoxs", Kind::Text, L::kMaxText},
    };
    return c;
}

// Option rows are name/value pairs. DMValue has its own length limit, separate from the name
// limit.
const std::vector<Column>& optionColumns() {
    static const std::vector<Column> c = {
        {"DMName", Kind::Text, L::kMaxName},
        {"DMValue", Kind::Text, L::kMaxOptionValue},
    };
    return c;
}

QString colName(const Column& c) { return QString::fromLatin1(c.name); }

// A number 0 is not empty here, because its string is "0"; that case is left to zeroIsEmpty.
bool isEmptyValue(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// Reads rows of table with every value cut to its column's limit + 1 inside
// SQLite, so an oversized value is refused without being carried whole.
// Columns the table lacks read as empty; columns we do not know are ignored.
bool readRows(QSqlDatabase db, const QString& table, const std::vector<Column>& columns, const QString& where,
              const QVariantList& values, const QString& order, std::vector<QVariantMap>* out, QString* error) {
    // An empty column list is taken to mean the table does not exist, and the read fails with the
    // table name in the error.
    const QStringList have = store::tableColumns(db, table);
    if (have.isEmpty()) {
        if (error) *error = QStringLiteral("缺少数据表 ") + table;
        return false;
    }
    QStringList select;
    // Holds the known columns the table really has, in select order, so result index i belongs to
    // present[i].
    std::vector<const Column*> present;
    for (const Column& c : columns) {
        if (!have.contains(colName(c), Qt::CaseInsensitive)) continue;
        // A column limited to 40 is selected as substr(col, 1, 41): a 41-character result proves
        // the value is too long without fetching it whole.
        select << QStringLiteral("substr(%1, 1, %2)").arg(store::quoteIdentifier(colName(c))).arg(c.maxLength + 1);
        present.push_back(&c);
    }
    // With none of the known columns present the query still needs a select list; NULL yields one
    // all-empty row per table row, which then takes the replacement values.
    if (select.isEmpty()) select << QStringLiteral("NULL");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(select.join(QStringLiteral(", ")), store::quoteIdentifier(table));
    // where and order are pasted in as SQL text; values bind to the ? marks in where.
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
    if (!store::runBound(q, sql, values)) {
        if (error) *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        QVariantMap row;
        // Every known column starts as a null key, so each row has the same key set whichever
        // columns the table had. insertRow later writes exactly these keys.
        for (const Column& c : columns) row.insert(colName(c), QVariant());
        for (size_t i = 0; i < present.size(); ++i) {
            const Column& c = *present[i];
            const QVariant v = q.value(int(i));
            // A null stays null here and may still take the column's replacement value below.
            if (v.isNull()) continue;
            const QString s = v.toString();
            // Any failure returns at once; rows already pushed into out stay there, and out is
            // never cleared first.
            if (s.size() > c.maxLength) {
                if (error) *error = QStringLiteral("数据过长：%1.%2").arg(table, colName(c));
                return false;
            }
            if (c.kind == Kind::Text) {
                row[colName(c)] = s;
            } else if (!s.trimmed().isEmpty()) {
                bool ok = false;
                // Parsed as a double so text like "12.5" is accepted; lround gives 13 (halves
                // round away from zero). Values beyond ±2e9, NaN and infinity are refused so the
                // result fits in an int.
                const double d = s.trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(d) || std::fabs(d) > 2.0e9) {
                    if (error) *error = QStringLiteral("数值无效：%1.%2").arg(table, colName(c));
                    return false;
                }
                row[colName(c)] = int(std::lround(d));
            }
        }
        // Replacement runs after conversion: CtlLH stored as "0" converts to int 0, which
        // zeroIsEmpty turns into 50.
        for (const Column& c : columns) {
            QVariant& v = row[colName(c)];
            if (c.whenEmpty.isValid() && (isEmptyValue(v) || (c.zeroIsEmpty && v.toInt() == 0))) v = c.whenEmpty;
        }
        out->push_back(row);
    }
    return true;
}

// Column names come from the map keys, in QVariantMap's sorted key order, each bound to its own ?
// mark. A key that is not a column of the table makes the insert fail with SQLite's error text.
bool insertRow(QSqlDatabase db, const QString& table, const QVariantMap& values, QString* error) {
    QStringList names, marks;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << store::quoteIdentifier(it.key());
        marks << QStringLiteral("?");
        bound << it.value();
    }
    QSqlQuery q(db);
    if (store::runBound(q,
                        QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(store::quoteIdentifier(table), names.join(u','), marks.join(u',')),
                        bound))
        return true;
    if (error) *error = q.lastError().text();
    return false;
}

bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery q(db);
    if (store::runBound(q, sql, values)) return true;
    if (error) *error = q.lastError().text();
    return false;
}

// The package's picture file data as JPEG: a file in another format is
// converted, so every package reader can decode it.
QByteArray jpegData(const QByteArray& fileData) {
    QBuffer buf;
    buf.setData(fileData);
    buf.open(QIODevice::ReadOnly);
    if (QImageReader::imageFormat(&buf) == "jpeg") return fileData;
    QImage img;
    if (!img.loadFromData(fileData)) return {};
    QByteArray out;
    QBuffer w(&out);
    w.open(QIODevice::WriteOnly);
    if (!img.save(&w, "JPG", 92)) return {};
    return out;
}

}  // namespace

// ------------------------------------------------------------------ reader

bool PackageReader::open(const QString& file, QString* error) {
    // Closing first lets a reader be reused for another file; current_ stays false unless the
    // checks below prove the current format.
    close();
    current_ = false;
    const QFileInfo info(file);
    // Each failure closes the file, so after a failed open isOpen() is false; importPackage relies
    // on that.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        close();
        return false;
    };
    // These checks run before SQLite touches the file: a missing, empty or oversized file is
    // rejected by its size alone.
    if (!info.isFile()) return fail(QStringLiteral("文件不存在：") + file);
    if (info.size() == 0) return fail(QStringLiteral("文件是空的：") + file);
    if (info.size() > L::kMaxFileBytes) return fail(QStringLiteral("文件过大：") + file);
    QString why;
    if (!file_.open(file, store::SqliteFile::Mode::ReadOnly, &why)) return fail(why);
    // The checks run in their own scope: no query may outlive the connection.
    const bool usable = [&] {
        QSqlQuery q(file_.db());
        // A damaged or cut-off file is refused before any of it is used.
        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
            q.value(0).toString() != QLatin1String("ok")) {
            why = QStringLiteral("数据包已损坏：") +
                  (q.lastError().text().trimmed().isEmpty() ? q.value(0).toString() : q.lastError().text());
            return false;
        }
        // Ends the statement before the query object runs its next one.
        q.finish();
        // The package tables must be plain tables: no views, nothing virtual.
        QStringList tables;
        // type = 'table' leaves out views, and the prefix test on the stored SQL leaves out
        // virtual tables. Names are lowered so the checks below ignore case.
        if (!q.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table' "
                                   "AND upper(substr(sql, 1, 20)) NOT LIKE 'CREATE VIRTUAL%'"))) {
            why = q.lastError().text();
            return false;
        }
        while (q.next()) tables << q.value(0).toString();
        q.finish();
        if (!tables.contains(QStringLiteral("_cktypetable"))) {
            why = QStringLiteral("不是票据模板包：") + file;
            return false;
        }
        // The current format needs both _config and _ckcontrol plus a _Config count that runs. A
        // package with only the type table still opens; its templates then import without items or
        // options.
        current_ = tables.contains(QStringLiteral("_config")) && tables.contains(QStringLiteral("_ckcontrol")) &&
                   q.exec(QStringLiteral("SELECT count(*) FROM _Config"));
        return true;
    }();
    return usable ? true : fail(why);
}

// Only names 1 to kMaxName characters long are listed, in insertion order; longer or null names
// are skipped. On a query error the list is empty and error is set.
QStringList PackageReader::fullNames(QString* error) const {
    QStringList out;
    QSqlQuery q(file_.db());
    q.setForwardOnly(true);
    if (!store::runBound(q,
                         QStringLiteral("SELECT TypeName FROM _CKTypeTable WHERE TypeName IS NOT NULL "
                                        "AND length(TypeName) BETWEEN 1 AND ? ORDER BY rowid"),
                         {L::kMaxName})) {
        if (error) *error = q.lastError().text();
        return out;
    }
    while (q.next()) out << q.value(0).toString();
    return out;
}

std::optional<PackageTemplate> PackageReader::loadTemplate(const QString& fullName, QString* error) const {
    QSqlDatabase db = file_.db();
    QSqlQuery q(db);
    // Of several rows with the same name, the earliest by rowid is used. The row is then read
    // again through readRows so the column limits apply to it.
    if (!store::runBound(q, QStringLiteral("SELECT rowid FROM _CKTypeTable WHERE TypeName = ? ORDER BY rowid LIMIT 1"),
                         {fullName})) {
        if (error) *error = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next()) {
        if (error) *error = QStringLiteral("数据包中没有这个模板");
        return std::nullopt;
    }
    const qlonglong rowid = q.value(0).toLongLong();
    q.finish();
    std::vector<QVariantMap> rows;
    if (!readRows(db, QStringLiteral("_CKTypeTable"), typeColumns(), QStringLiteral("rowid = ?"), {rowid}, {}, &rows,
                  error) ||
        rows.empty())
        return std::nullopt;
    const QVariantMap& r = rows.front();
    PackageTemplate t;
    // A missing CheckTypeID becomes -1, which aInsertCheckType refuses, because items and options
    // are found by that id.
    t.packageId = r.value(QStringLiteral("CheckTypeID")).isNull() ? -1 : r.value(QStringLiteral("CheckTypeID")).toInt();
    t.fullName = r.value(QStringLiteral("TypeName")).toString();
    t.firstName = r.value(QStringLiteral("TypeFirstName")).toString();
    if (t.firstName.isEmpty()) t.firstName = TemplateManager::kindOfFullName(t.fullName);
    t.describe = r.value(QStringLiteral("TypeDescribe")).toString();
    t.imgFile = r.value(QStringLiteral("ImgFile")).toString();
    t.checkBoxs = r.value(QStringLiteral("CheckBoxs")).toString();
    // The numbers stay QVariants so an absent value (null) differs from 0; checkTemplateValues
    // lets null pass.
    t.xMove = r.value(QStringLiteral("XMove"));
    t.yMove = r.value(QStringLiteral("YMove"));
    t.tHeight = r.value(QStringLiteral("THeight"));
    t.tWidth = r.value(QStringLiteral("TWidth"));
    t.hvPrint = r.value(QStringLiteral("HVPrint"));
    t.pWidth = r.value(QStringLiteral("PWidth"));
    t.pHeight = r.value(QStringLiteral("PHeight"));
    // The picture column is optional. Its length is asked first, so a picture over
    // kMaxPictureBytes is refused before the blob is fetched; a NULL blob reads as length 0 and
    // gives no picture.
    if (store::tableColumns(db, QStringLiteral("_CKTypeTable")).contains(QStringLiteral("Img_Bytes"), Qt::CaseInsensitive)) {
        if (!store::runBound(q, QStringLiteral("SELECT length(Img_Bytes) FROM _CKTypeTable WHERE rowid = ?"), {rowid}) ||
            !q.next()) {
            if (error) *error = q.lastError().text();
            return std::nullopt;
        }
        const qint64 size = q.value(0).toLongLong();
        q.finish();
        if (size > L::kMaxPictureBytes) {
            if (error) *error = QStringLiteral("底图过大");
            return std::nullopt;
        }
        if (size > 0) {
            if (!store::runBound(q, QStringLiteral("SELECT Img_Bytes FROM _CKTypeTable WHERE rowid = ?"), {rowid}) ||
                !q.next()) {
                if (error) *error = q.lastError().text();
                return std::nullopt;
            }
            t.picture = q.value(0).toByteArray();
        }
    }
    return t;
}

// Counts at most limit + 1 rows: with limit 30 and 100 rows it returns 31, enough to prove "more
// than the limit" without counting all. Returns -1 on a query error.
qint64 PackageReader::itemCount(int packageId, qint64 limit, QString* error) const {
    QSqlQuery q(file_.db());
    if (!store::runBound(q,
                         QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM _ckControl WHERE CheckTypeID = ? LIMIT ?)"),
                         {packageId, limit + 1}) ||
        !q.next()) {
        if (error) *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

// Items come back in the order they were stored (rowid).
bool PackageReader::loadItems(int packageId, std::vector<QVariantMap>* items, QString* error) const {
    return readRows(file_.db(), QStringLiteral("_ckControl"), itemColumns(), QStringLiteral("CheckTypeID = ?"),
                    {packageId}, QStringLiteral("rowid"), items, error);
}

bool PackageReader::loadOptions(int packageId, std::vector<std::pair<QString, QString>>* options,
                                QString* error) const {
    std::vector<QVariantMap> rows;
    // SQLite compares identifiers without regard to case, so CheckTypeId here matches a column
    // spelled CheckTypeID.
    if (!readRows(file_.db(), QStringLiteral("_Config"), optionColumns(), QStringLiteral("CheckTypeId = ?"),
                  {packageId}, QStringLiteral("rowid"), &rows, error))
        return false;
    for (const QVariantMap& r : rows)
        options->emplace_back(r.value(QStringLiteral("DMName")).toString(), r.value(QStringLiteral("DMValue")).toString());
    return true;
}

bool checkJpegPicture(const QByteArray& data, QString* why) {
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    // format() reads only the header, so a non-JPEG is refused without decoding.
    if (reader.format() != "jpeg") {
        if (why) *why = QStringLiteral("底图不是JPEG图片");
        return false;
    }
    // The bill window, the preview and the designers load the picture under
    // Qt's allocation limit: a larger one would show as a blank form there.
    const QSize size = reader.size();
    // allocationLimit is in megabytes and 0 disables it. A decoded image takes 4 bytes per pixel:
    // with a limit of 256 MB, 8192×8192 pixels (268,435,456 bytes) passes and 8193×8192 fails.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (!size.isValid() || (limit > 0 && qint64(size.width()) * size.height() * 4 > limit)) {
        if (why)
            *why = QStringLiteral("底图尺寸无效或过大（%1×%2 像素，解码后最多 %3 MB）")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(QImageReader::allocationLimit());
        return false;
    }
    // The full decode catches data that has a valid header but a broken body.
    if (reader.read().isNull()) {
        if (why) *why = QStringLiteral("底图无法解码：") + reader.errorString();
        return false;
    }
    return true;
}

namespace {

using TL = TemplateLimits;

QString outOfRange(const QString& what, const QVariant& v, ValueRange r) {
    return QStringLiteral("%1 为 %2，超出了允许的 %3 到 %4").arg(what, v.toString()).arg(r.min).arg(r.max);
}

// A number column: empty is allowed (and 0 where it means "not set").
bool numberWithin(const QVariant& v, ValueRange r, bool zeroIsUnset = false) {
    // Null means absent and passes. With zeroIsUnset, 0 passes even when it lies outside the
    // range, so a TWidth of 0 is accepted.
    if (v.isNull()) return true;
    const int n = v.toInt();
    return (zeroIsUnset && n == 0) || r.contains(n);
}

// A number kept as text: only a whole number is checked; other text is not
// a number the renderer uses.
bool textNumberWithin(const QVariant& v, ValueRange r) {
    bool ok = false;
    // Only text that parses as a whole number is checked: " 12 " is checked as 12, while "1.5" or
    // a word passes unchecked.
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return !ok || r.contains(n);
}

}  // namespace

// Returns the message for the first value outside its range, or an empty string when all pass.
// Only the form and paper sizes treat 0 as unset.
QString checkTemplateValues(const PackageTemplate& t) {
    const struct {
        const char* name;
        const QVariant& value;
        ValueRange range;
        bool zeroIsUnset;
    } checks[] = {
        {"XMove", t.xMove, TL::kMove, false},          {"YMove", t.yMove, TL::kMove, false},
        {"TWidth", t.tWidth, TL::kFormWidth, true},    {"THeight", t.tHeight, TL::kFormHeight, true},
        {"PWidth", t.pWidth, TL::kPaperWidth, true},   {"PHeight", t.pHeight, TL::kPaperHeight, true},
        {"HVPrint", t.hvPrint, TL::kFlag, false},
    };
    for (const auto& c : checks)
        if (!numberWithin(c.value, c.range, c.zeroIsUnset))
            return outOfRange(QString::fromLatin1(c.name), c.value, c.range);
    return {};
}

// Stops at the first bad value of the first bad item, and the message names that item by its
// CtlName. CtlLH needs no zero exception here, because readRows has already turned 0 into 50.
QString checkItemValues(const std::vector<QVariantMap>& items) {
    static const std::vector<std::pair<const char*, ValueRange>> numbers = {
        {"CtlX", TL::kItemX},         {"CtlW", TL::kItemX},         {"CtlH", TL::kItemX},
        {"CtlY", TL::kItemY},         {"CtlLH", TL::kLineHeight},   {"CtlFontSize", TL::kFontSize},
        {"BreakFontSize", TL::kFontSize}, {"SrcX", TL::kScreenX},   {"SrcW", TL::kScreenX},
        {"SrcY", TL::kScreenY},       {"SrcH", TL::kScreenY},       {"NeedPrint", TL::kFlag},
        {"NeedShow", TL::kFlag},      {"Bold", TL::kFlag},          {"Italic", TL::kFlag},
        {"UnderLine", TL::kFlag},
    };
    static const std::vector<std::pair<const char*, ValueRange>> texts = {
        {"BreakNum", TL::kBreakNum},
        {"FitParam", TL::kPitch},
    };
    for (const QVariantMap& item : items) {
        const QString name = item.value(QStringLiteral("CtlName")).toString();
        auto what = [&](const char* column) {
            return QStringLiteral("项目 %1 的 %2").arg(name, QString::fromLatin1(column));
        };
        for (const auto& [column, range] : numbers) {
            const QVariant v = item.value(QString::fromLatin1(column));
            if (!numberWithin(v, range)) return outOfRange(what(column), v, range);
        }
        for (const auto& [column, range] : texts) {
            const QVariant v = item.value(QString::fromLatin1(column));
            if (!textNumberWithin(v, range)) return outOfRange(what(column), v, range);
        }
    }
    return {};
}

// ---------------------------------------------------------------- transfer

TemplatePackages::TemplatePackages(store::Database& db, Catalog& catalog, platform::MessageSink& sink,
                                   const QString& runPath, store::Settings* settings)
    : db_(db), catalog_(catalog), sink_(sink), runPath_(runPath.isEmpty() ? store::DataFolder::runPath() : runPath),
      settings_(settings) {
    // Guarantees the trailing slash that the path concatenations below, such as runPath_ +
    // "Image/", depend on.
    if (!runPath_.endsWith(u'/')) runPath_ += u'/';
}

void TemplatePackages::lastError(const QString& text) {
    // Without settings the last error is only reported through the sink and is not stored.
    if (settings_) settings_->userIni().writeString(QStringLiteral("ERROR"), QStringLiteral("LASTERROR"), text);
}

// Chooses one of three wordings: no failures, a mix of successes and failures, or failures only.
QString TemplatePackages::importResultMessage(int succeeded, int failed) {
    if (failed == 0) return QStringLiteral("导入结束，成功导入单据%1个!").arg(succeeded);
    if (succeeded > 0) return QStringLiteral("导入结束，成功导入单据%1个，失败%2个!").arg(succeeded).arg(failed);
    return QStringLiteral("导入结束，失败%1个!").arg(failed);
}

QString TemplatePackages::exportResultMessage(int succeeded, int failed) {
    if (failed == 0) return QStringLiteral("导出完成,成功导出%1个单据！").arg(succeeded);
    return QStringLiteral("导出结束,失败%1个模板！").arg(failed) +
           (succeeded == 0 ? QStringLiteral(",模板未能导出成功！") : QStringLiteral("成功导出%1个模板").arg(succeeded));
}

// Uses the first name only: the first full-width opening bracket becomes "-" and the first
// full-width closing one is dropped, so "A（B）" gives "A-B.qpk". With three names the count 3 is
// added before ".qpk".
QString TemplatePackages::proposedPackageName(const QStringList& fullNames) {
    if (fullNames.isEmpty()) return QStringLiteral("青岚票据模板.qpk");
    QString n = fullNames.first();
    const qsizetype open = n.indexOf(QStringLiteral("（"));
    if (open >= 0) n.replace(open, 1, QStringLiteral("-"));
    const qsizetype close = n.indexOf(QStringLiteral("）"));
    if (close >= 0) n.remove(close, 1);
    return fullNames.size() == 1 ? n + QStringLiteral(".qpk")
                                 : n + QStringLiteral("等%1个模板.qpk").arg(fullNames.size());
}

namespace {
// STEM.jpg, or STEM_N.jpg with the first N free: an import never writes over
// a picture that a committed template may still show.
QString freePictureName(const QString& dir, const QString& stem) {
    // With stem X7, when X7.jpg and X7_1.jpg exist, the result is X7_2.jpg.
    QString name = stem + QStringLiteral(".jpg");
    for (int n = 1; QFileInfo::exists(dir + name) && n < 100000; ++n)
        name = stem + QStringLiteral("_%1.jpg").arg(n);
    return name;
}
}  // namespace

TransferResult TemplatePackages::importPackage(const QString& file, const QStringList& names,
                                               const Progress& progress) {
    TransferResult r;
    PackageReader package;
    QString why;
    QStringList list = names;
    // An empty names list means every usable template in the package. Given names are used as
    // passed, without checking them against the package.
    if (package.open(file, &why) && list.isEmpty()) {
        list = package.fullNames(&why);
        // A package that opens but lists no usable name counts as one failure, with an
        // informational message rather than an error.
        if (list.isEmpty() && why.isEmpty()) {
            r.message = QStringLiteral("抱歉,青岚从包里找不到可用于导入的票据！");
            sink_.inform(r.message);
            r.failed = 1;
            return r;
        }
    }
    // Either the open or the listing failed. failed = -1 marks a run that never reached any
    // template, unlike the per-template counts.
    if (!package.isOpen() || list.isEmpty()) {
        lastError(why);
        r.message = accessError();
        r.failed = -1;
        sink_.error(r.message + (why.isEmpty() ? QString() : u'\n' + why));
        return r;
    }
    // progress gets (done, total) once before the loop and again after each template.
    if (progress) progress(0, int(list.size()));
    for (const QString& name : list) {
        if (aInsertCheckType(package, name) == 1) ++r.succeeded;
        else ++r.failed;
        if (progress) progress(r.succeeded + r.failed, int(list.size()));
    }
    r.message = importResultMessage(r.succeeded, r.failed);
    sink_.inform(r.message);
    return r;
}

// Returns 1 when the template is written and 0 after reporting a failure.
int TemplatePackages::aInsertCheckType(const PackageReader& package, const QString& fullName) {
    QString why;
    auto fail = [&](const QString& reason) {
        lastError(reason);
        sink_.error(QStringLiteral("导入失败，单据：") + fullName + (reason.isEmpty() ? QString() : u'\n' + reason));
        return 0;
    };
    // Everything is read and checked before anything is written.
    const auto t = package.loadTemplate(fullName, &why);
    if (!t || t->packageId < 0) return fail(why);
    // The package's kind must be the one its full name says: else it would
    // replace a template of another kind.
    const QString kindOfName = TemplateManager::kindOfFullName(fullName);
    // The check is skipped when the full name yields no kind.
    if (!kindOfName.isEmpty() && t->firstName != kindOfName)
        return fail(QStringLiteral("单据类型“%1”与模板全名不符").arg(t->firstName));
    if (const QString bad = checkTemplateValues(*t); !bad.isEmpty()) return fail(bad);
    if (!t->picture.isEmpty() && !checkJpegPicture(t->picture, &why)) return fail(why);
    std::vector<QVariantMap> items;
    if (package.isCurrentFormat()) {
        // A kind has one item per name: more rows are refused before any is read.
        const qint64 names =
            store::queryTexts(db_.db(), QStringLiteral("SELECT count(DISTINCT CtlName) FROM NameDict WHERE CheckTypeName = ?"),
                              {t->firstName})
                .value(0)
                .toLongLong();
        const qint64 count = package.itemCount(t->packageId, names, &why);
        if (count < 0) return fail(why);
        if (count > names)
            return fail(QStringLiteral("模板的项目多于单据类型“%1”的%2个项目").arg(t->firstName).arg(names));
        if (!package.loadItems(t->packageId, &items, &why)) return fail(why);
        if (const QString bad = checkItemValues(items); !bad.isEmpty()) return fail(bad);
    }
    std::vector<std::pair<QString, QString>> options;
    QString optionsWhy;
    // Options are loaded but not required: a failure here only sets optionsOk to false, which is
    // reported after a successful import.
    bool optionsOk = package.isCurrentFormat() && package.loadOptions(t->packageId, &options, &optionsWhy);
    if (!package.isCurrentFormat()) optionsWhy = QStringLiteral("数据包没有配置表");

    QString kind = t->firstName;
    if (kind.isEmpty()) kind = TemplateManager::kindOfFullName(fullName);
    if (kind.isEmpty()) return fail(QStringLiteral("无法确定单据类型"));
    // The type code is needed to create a new template and is used in the picture name; replacing
    // an existing template works without one.
    const QString code = Catalog::getTypeCodeByTypeName(kind);
    const QString imageDir = runPath_ + QStringLiteral("Image/");
    // The folder is created only when there is a picture to save.
    if (!t->picture.isEmpty() && !QDir().mkpath(imageDir)) return fail(QStringLiteral("无法创建文件夹：") + imageDir);

    QSqlDatabase d = db_.db();
    // Set only after the picture is committed, so the failure path removes only a file this import
    // created.
    QString writtenPicture;  // in place under a name no template used before
    QString previousPicture;
    struct Kept {
        QVariant xMove, yMove, hvPrint, isDefault;
    };
    // Present only when an existing template of the same full name is replaced.
    std::optional<Kept> kept;
    int newId = 0;
    // All row changes happen inside this callback; returning false ends it with why holding the
    // reason.
    const bool ok = db_.transaction(
        [&] {
            const QStringList existing =
                store::queryTexts(d, QStringLiteral("SELECT CheckTypeID FROM CKTypeTable WHERE TypeName = ? "
                                                    "ORDER BY CheckTypeID LIMIT 1"),
                                  {fullName});
            // Replacement reuses the existing CheckTypeID: the old type and control rows are
            // deleted, and new rows go in under the same id.
            if (!existing.isEmpty()) {
                newId = existing.first().toInt();
                QSqlQuery old(d);
                if (!store::runBound(old, QStringLiteral("SELECT ImgFile, XMove, YMove, HVPrint, IsDefault FROM CKTypeTable "
                                                         "WHERE CheckTypeID = ?"),
                                     {newId}) ||
                    !old.next()) {
                    why = old.lastError().text();
                    return false;
                }
                previousPicture = old.value(0).toString();
                // The offsets and the feed direction belong to the user's
                // printer, the default flag to the user's choice: a new
                // layout of the form keeps them.
                kept = Kept{old.value(1), old.value(2), old.value(3), old.value(4)};
                if (!exec(d, QStringLiteral("DELETE FROM CKTypeTable WHERE CheckTypeID = ?"), {newId}, &why) ||
                    !exec(d, QStringLiteral("DELETE FROM CKControl WHERE CheckTypeID = ?"), {newId}, &why))
                    return false;
            } else {
                if (code.isEmpty()) {
                    why = QStringLiteral("没有找到模板的主类型编码:") + kind;
                    return false;
                }
                try {
                    // A new template takes its id from the catalog; a catalog error fails the
                    // import.
                    newId = catalog_.loadMaxNewCheckTypeId().toInt();
                } catch (const CatalogError& e) {
                    why = e.text();
                    return false;
                }
            }
            // The picture name is the type code (or "img" when there is none) followed by the id,
            // plus a free suffix if needed.
            const QString imgName =
                t->picture.isEmpty()
                    ? QString()
                    : freePictureName(imageDir, (code.isEmpty() ? QStringLiteral("img") : code) + QString::number(newId));
            QVariant x, y;
            // Offsets come from the replaced template if there is one, else from the user's stored
            // offsets for the kind. If none are stored they stay null; the package's own offsets
            // are used only when the catalog lookup throws.
            if (kept) {
                x = kept->xMove;
                y = kept->yMove;
            } else {
                try {
                    const UserXYMove m = catalog_.loadUserXYMoveByFirstName(kind);
                    if (m.found) {
                        x = m.xMove;
                        y = m.yMove;
                    }
                } catch (const CatalogError&) {
                    x = t->xMove;
                    y = t->yMove;
                }
            }
            // IsDefault is "0" for a new template and the old flag when replacing; HVPrint
            // likewise keeps the replaced template's value.
            QVariantMap row{{QStringLiteral("CheckTypeID"), newId},
                            {QStringLiteral("TypeName"), fullName},
                            {QStringLiteral("TypeFirstName"), kind},
                            {QStringLiteral("TypeDescribe"), t->describe},
                            {QStringLiteral("XMove"), x},
                            {QStringLiteral("YMove"), y},
                            {QStringLiteral("THeight"), t->tHeight},
                            {QStringLiteral("TWidth"), t->tWidth},
                            {QStringLiteral("HVPrint"), kept ? kept->hvPrint : t->hvPrint},
                            {QStringLiteral("CheckBoxs"), t->checkBoxs},
                            {QStringLiteral("ImgFile"), imgName},
                            {QStringLiteral("Visiable"), kVisible},
                            {QStringLiteral("IsCommon"), kCommonYes},
                            {QStringLiteral("ShowOrd"), 0},
                            {QStringLiteral("IsDefault"), kept ? kept->isDefault : QVariant(QStringLiteral("0"))}};
            // Added only when present, so an absent paper size is not written as an explicit null.
            if (!t->pWidth.isNull()) row.insert(QStringLiteral("PWidth"), t->pWidth);
            if (!t->pHeight.isNull()) row.insert(QStringLiteral("PHeight"), t->pHeight);
            if (!insertRow(d, QStringLiteral("CKTypeTable"), row, &why)) return false;
            // Each item is copied and gets the new id; its keys are the itemColumns names filled
            // in by readRows.
            for (QVariantMap item : items) {
                item.insert(QStringLiteral("CheckTypeID"), newId);
                if (!insertRow(d, QStringLiteral("CKControl"), item, &why)) return false;
            }
            if (optionsOk) {
                // The options may fail on their own: the template still counts.
                QSqlQuery q(d);
                // The options run in a nested savepoint: rolling back to it undoes only the
                // options and keeps the template rows in the open transaction.
                q.exec(QStringLiteral("SAVEPOINT import_options"));
                bool good = exec(d, QStringLiteral("DELETE FROM DMTable WHERE CheckTypeID = ?"), {newId}, &optionsWhy);
                for (const auto& [name, value] : options) {
                    if (!good) break;
                    good = exec(d, QStringLiteral("INSERT INTO DMTable(DMName, DMValue, CheckTypeID) VALUES(?, ?, ?)"),
                                {name, value, newId}, &optionsWhy);
                }
                if (!good) {
                    q.exec(QStringLiteral("ROLLBACK TO import_options"));
                    optionsOk = false;
                }
                // RELEASE is needed after ROLLBACK TO as well, because ROLLBACK TO keeps the
                // savepoint open.
                q.exec(QStringLiteral("RELEASE import_options"));
            }
            // The picture is complete under a name of its own before the rows
            // commit, so a kill at any moment leaves the old template with its
            // old picture or the new one with its new picture, never a mix.
            if (!imgName.isEmpty()) {
                // QSaveFile writes to a temporary file and moves it into place only on commit(),
                // so an interrupted write leaves no partial picture under imgName.
                QSaveFile picture(imageDir + imgName);
                if (!picture.open(QIODevice::WriteOnly) || picture.write(t->picture) != t->picture.size() ||
                    !picture.commit()) {
                    why = QStringLiteral("底图保存失败：") + picture.errorString();
                    return false;
                }
                writtenPicture = imageDir + imgName;
            }
            return true;
        },
        &why);
    if (!ok) {
        // Safe to delete because freePictureName chose a name that was unused at that point.
        if (!writtenPicture.isEmpty()) QFile::remove(writtenPicture);
        return fail(why);
    }
    // Drops the cached layout for the id, so its next use is built from the new rows.
    QFile::remove(LayoutCache(catalog_, runPath_).cacheFile(newId));
    // The old picture is deleted only when it had a name, is not the file just written, and no row
    // still stores that ImgFile value after the commit.
    const QString oldPic = store::DataFolder::plainFileName(previousPicture);
    if (!oldPic.isEmpty() && imageDir + oldPic != writtenPicture &&
        store::queryTexts(d, QStringLiteral("SELECT count(*) FROM CKTypeTable WHERE ImgFile = ?"), {previousPicture})
                .value(0)
                .toInt() == 0)
        QFile::remove(imageDir + oldPic);
    // An options failure is reported here but does not change the result: the template still
    // counts as imported.
    if (!optionsOk) {
        lastError(optionsWhy);
        sink_.error(QStringLiteral("导入配置项目失败-") + fullName);
    }
    return 1;
}

TransferResult TemplatePackages::exportPackage(const QString& file, const QStringList& names,
                                               const Progress& progress) {
    TransferResult r;
    // No names means nothing to do: both counts stay 0 and only a message is shown.
    if (names.isEmpty()) {
        r.message = QStringLiteral("还没有选择要导出的票据格式！");
        sink_.inform(r.message);
        return r;
    }
    // Marks every name as failed, including any already exported, because the package file is
    // discarded with them.
    auto failRun = [&](const QString& why) {
        lastError(why);
        r.failed = int(names.size());
        r.succeeded = 0;
        r.message = exportResultMessage(0, r.failed);
        sink_.error(why);
        sink_.inform(r.message);
        return r;
    };
    // What stands at the name belongs to the user: only a regular file the
    // user may write is replaced, and only by a complete package.
    QString why;
    platform::OutputFile target;
    // On success target describes where the package goes, including its writePath.
    if (!platform::checkOutputFile(file, &target, &why)) return failRun(why);
    const QString folder = QFileInfo(target.writePath).absolutePath();
    platform::removeStalePartFiles(folder);
    auto writeFailed = [&](const QString& reason) {
        return QStringLiteral("数据包创建失败：无法写入 %1：%2")
            .arg(QDir::toNativeSeparators(file), platform::writeFailureCause(folder, reason));
    };
    if (progress) progress(0, int(names.size()));

    // Built under a hidden name of its own beside the target and renamed
    // into place in one step once everything is on disk.
    QString part;
    {
        // The hidden .part file sits in the target's folder, so the final rename stays within one
        // folder. It is kept after the probe closes so it can be filled as a database.
        QTemporaryFile probe(folder + QStringLiteral("/.") + QFileInfo(target.writePath).completeBaseName() +
                             QStringLiteral("-XXXXXX.part"));
        probe.setAutoRemove(false);
        if (!probe.open()) return failRun(writeFailed(probe.errorString()));
        part = probe.fileName();
        probe.close();
        // Copied through SQLite: this process may hold a connection to the skeleton.
        store::SqliteFile skeleton;
        // The skeleton database is copied through SQLite. If it cannot be opened, the empty
        // placeholder is removed first and a fresh database is built from the template table
        // schema.
        if (skeleton.open(runPath_ + QStringLiteral("Data/Template.a01"),
                          store::SqliteFile::Mode::ReadOnly)) {
            if (!store::copyDatabaseInto(skeleton.db(), part, &why))
                return failRun(writeFailed(why));
        } else {
            QFile::remove(part);
            if (!store::createDatabaseFile(part, store::templateTables(), nullptr, &why)) {
                QFile::remove(part);
                return failRun(writeFailed(why));
            }
        }
    }
    store::SqliteFile package;
    QSqlDatabase p;
    // Rolls back, drops the connection handle before closing the file, then deletes the part file
    // and its journal, leaving nothing beside the target.
    auto discard = [&] {
        if (p.isOpen()) p.rollback();
        p = QSqlDatabase();
        package.close();
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
    };
    // One transaction for the whole package: a write that fails (a full
    // disk) fails the run, never just some of the templates.
    bool made = package.open(part, store::SqliteFile::Mode::ReadWrite, &why);
    if (made) {
        p = package.db();
        made = p.transaction();
        if (!made) why = p.lastError().text();
    }
    if (made) {
        QSqlQuery q(p);
        // Makes sure the tables exist, then clears any rows copied from the skeleton except the
        // version row with CheckTypeId 0.
        made = store::ensureSchema(p, store::templateTables(), &why) &&
               exec(p, QStringLiteral("DELETE FROM _CKTypeTable"), {}, &why) &&
               exec(p, QStringLiteral("DELETE FROM _ckControl"), {}, &why) &&
               exec(p, QStringLiteral("DELETE FROM _Config WHERE DMName <> 'version' OR CheckTypeId <> 0"), {}, &why);
        if (made) {
            // Sets the version row, or inserts it when the update matched no row.
            made = store::runBound(q, QStringLiteral("UPDATE _Config SET DMValue = ? WHERE DMName = 'version'"),
                                   {QStringLiteral(BILLPRINT_VERSION)});
            if (!made) why = q.lastError().text();
            if (made && q.numRowsAffected() == 0)
                made = exec(p, QStringLiteral("INSERT INTO _Config(DMName, DMValue, CheckTypeId) VALUES('version', ?, 0)"),
                            {QStringLiteral(BILLPRINT_VERSION)}, &why);
        }
    }
    if (!made) {
        discard();
        return failRun(writeFailed(why));
    }
    for (const QString& name : names) {
        // Blank names are skipped and count as neither success nor failure.
        if (name.trimmed().isEmpty()) continue;
        QSqlQuery q(p);
        if (!q.exec(QStringLiteral("SAVEPOINT export_one"))) {
            why = q.lastError().text();
            discard();
            return failRun(writeFailed(why));
        }
        // Done keeps the template's rows; Failed rolls back to the savepoint, removing that
        // template's partial rows; WriteFailed abandons the whole package.
        const ExportStep step = exportOne(package, name, &why);
        if (step == ExportStep::WriteFailed) {
            discard();
            return failRun(writeFailed(why));
        }
        if (step == ExportStep::Failed) q.exec(QStringLiteral("ROLLBACK TO export_one"));
        if (!q.exec(QStringLiteral("RELEASE export_one"))) {
            why = q.lastError().text();
            discard();
            return failRun(writeFailed(why));
        }
        if (step == ExportStep::Done) ++r.succeeded;
        else ++r.failed;
        if (progress) progress(r.succeeded + r.failed, int(names.size()));
    }
    // With no template exported nothing is written and the target stays as it was; the message
    // still counts the failures.
    if (r.succeeded == 0) {
        discard();
    } else {
        if (!p.commit()) {
            why = p.lastError().text();
            discard();
            return failRun(writeFailed(why));
        }
        // The connection is dropped and the file closed after the commit, so the renamed file is
        // complete on its own.
        p = QSqlDatabase();
        package.close();
        // The part file becomes the target in one step; if the rename fails the part file is
        // deleted and the run fails.
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target.writePath).constData()) != 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(part);
            return failRun(writeFailed(why));
        }
        platform::keepReplacedAttributes(target);
    }
    r.message = exportResultMessage(r.succeeded, r.failed);
    sink_.inform(r.message);
    return r;
}

// Returns Failed when this template alone cannot be read (the caller rolls back its savepoint) and
// WriteFailed when writing to the package fails (the caller abandons the run). The package stores
// the application's CheckTypeID, which an import later uses to find the items and options.
TemplatePackages::ExportStep TemplatePackages::exportOne(store::SqliteFile& package, const QString& fullName,
                                                         QString* writeError) {
    QSqlDatabase p = package.db();
    QSqlDatabase d = db_.db();
    const int id = catalog_.loadCheckTypeIDByTypeFullName(fullName).toInt();
    // A name not in the catalog gives an id of 0 or less, and the template is not loaded.
    const auto t = id > 0 ? catalog_.loadTemplate(id) : std::nullopt;
    if (!t) {
        lastError(fullName);
        sink_.error(QStringLiteral("导出失败，单据：") + fullName);
        return ExportStep::Failed;
    }
    QByteArray picture;
    QString img = store::DataFolder::plainFileName(t->imgFile);
    if (!img.isEmpty()) {
        const QString path = runPath_ + QStringLiteral("Image/") + img;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) picture = jpegData(f.readAll());
        // A picture that is missing, unreadable or not decodable is left out and ImgFile is
        // cleared, so the package never names a picture it does not hold.
        if (picture.isEmpty()) {
            // The layout is worth more than the picture: it goes without.
            lastError(path);
            sink_.error(QStringLiteral("图片获取失败,") + path + QStringLiteral("\n模板【%1】导出时不带底图").arg(fullName));
            img.clear();
        }
    }
    QString why;
    auto writeFailed = [&] {
        lastError(why);
        sink_.error(QStringLiteral("导出失败，单据：") + fullName);
        if (writeError) *writeError = why;
        return ExportStep::WriteFailed;
    };
    // IsDefault is written as kDefault when the template's flag equals kDefault or "1", and as "0"
    // otherwise.
    const QVariantMap row{
        {QStringLiteral("CheckTypeID"), t->id},
        {QStringLiteral("TypeName"), t->fullName},
        {QStringLiteral("TypeFirstName"), t->firstName.isEmpty() ? Catalog::firstNameFromFullName(t->fullName)
                                                                 : t->firstName},
        {QStringLiteral("TypeDescribe"), t->describe},
        {QStringLiteral("XMove"), t->xMove},
        {QStringLiteral("YMove"), t->yMove},
        {QStringLiteral("THeight"), t->tHeight},
        {QStringLiteral("TWidth"), t->tWidth},
        {QStringLiteral("HVPrint"), t->hvPrint},
        {QStringLiteral("PWidth"), t->pWidth},
        {QStringLiteral("PHeight"), t->pHeight},
        {QStringLiteral("ImgFile"), img},
        {QStringLiteral("Visiable"), kVisible},
        {QStringLiteral("CheckBoxs"), t->checkBoxs},
        {QStringLiteral("IsCommon"), kCommonYes},
        {QStringLiteral("ShowOrd"), 0},
        {QStringLiteral("IsDefault"),
         t->isDefault == kDefault || t->isDefault == QLatin1String("1") ? kDefault : QStringLiteral("0")},
        {QStringLiteral("Img_Bytes"), picture},
        {QStringLiteral("Ini_Text"), QStringLiteral(" ")},
    };
    // The type row is inserted before the items are read; if that read fails, Failed lets the
    // caller's savepoint remove this row again.
    if (!insertRow(p, QStringLiteral("_CKTypeTable"), row, &why)) return writeFailed();
    std::vector<QVariantMap> items;
    // Items are exported in display order (ShowOrd, then ID) and are read with the same column
    // limits as on import, so an oversized value stops this template.
    if (!readRows(d, QStringLiteral("CKControl"), itemColumns(), QStringLiteral("CheckTypeID = ?"), {id},
                  QStringLiteral("ShowOrd, ID"), &items, &why)) {
        lastError(why);
        sink_.error(QStringLiteral("Export Controls Error:") + why);
        return ExportStep::Failed;
    }
    for (QVariantMap& item : items) {
        item.insert(QStringLiteral("CheckTypeID"), id);
        if (!insertRow(p, QStringLiteral("_ckControl"), item, &why)) {
            lastError(why);
            sink_.error(QStringLiteral("Export Controls Error:") + why);
            if (writeError) *writeError = why;
            return ExportStep::WriteFailed;
        }
    }
    std::vector<QVariantMap> options;
    if (!readRows(d, QStringLiteral("DMTable"), optionColumns(), QStringLiteral("CheckTypeID = ?"), {id},
                  QStringLiteral("ID"), &options, &why)) {
        lastError(why);
        sink_.error(QStringLiteral("导出配置项目失败-") + fullName);
        return ExportStep::Failed;
    }
    // Options already written for this id are removed before the new ones are inserted.
    bool good = exec(p, QStringLiteral("DELETE FROM _Config WHERE CheckTypeId = ?"), {id}, &why);
    for (QVariantMap& o : options) {
        if (!good) break;
        o.insert(QStringLiteral("CheckTypeId"), id);
        good = insertRow(p, QStringLiteral("_Config"), o, &why);
    }
    if (!good) {
        lastError(why);
        sink_.error(QStringLiteral("导出配置项目失败-") + fullName);
        if (writeError) *writeError = why;
        return ExportStep::WriteFailed;
    }
    return ExportStep::Done;
}

}  // namespace templates
