/*
 * Upgrades an older main database and its template database in place by adding missing columns,
 * tables, dictionary items and seed rows, then records the release version so the next run stops
 * at once. run() drives the sequence: column additions through addIfMissing (which tests with
 * aIFExistsColumn before calling aAddColumn), template-database steps over a separate SqliteFile
 * connection opened on demand, NameDict item inserts, normalising UPDATEs and the common-template
 * flags. The building blocks send errors to the message sink and advance the shared progress
 * counters (maximum_, position_, label_), which are passed to the optional progress handler. Step
 * failures go into failed_ through stepFailed, while a failed normalising UPDATE or version write
 * ends run() with Failed. The version is stored only when failed_ is empty, so an incomplete
 * upgrade is repeated in full on the next run.
 */
#include "store/schema_upgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/message_sink.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/shipped_data.h"
#include "store/sql.h"

namespace store {

namespace {

// Key used both in settings and as the _Config DMName; run() compares the stored value with
// version_ to decide whether to skip.
const QString kVersionOption = QStringLiteral("version");
// NameDict CheckTypeName under which run() inserts the express items.
const QString kExpressKind = QStringLiteral("快递单");

// One column to add: its name as a UTF-8 literal, the width used when the type is a text word, and
// the type word handed to aAddColumn.
struct ColumnStep {
    const char* column;
    int size;
    const char* type;
};

// The charge columns of the receiver list and the express history, in the
// order the upgrade tests them (包装费 comes twice: the second finds it).
const ColumnStep kChargeColumns[] = {
    {"体积", 50, "string"},   {"代收金额", 30, "string"}, {"手续费", 50, "string"},
    {"保价金额", 50, "string"}, {"保价费", 50, "string"},   {"运费", 50, "string"},
    {"加急费", 50, "string"},   {"包装费", 50, "string"},   {"送货费", 50, "string"},
    {"其他费", 50, "string"},   {"金额大写1", 50, "string"}, {"包装费", 50, "string"},
};

// One NameDict item: display label, item name (upper-cased on insert) and ShowOrd value.
struct ItemStep {
    QString label;
    QString name;
    int order;
};

// Builds 28 items: the 12 fixed ones (the first two share order 357), 13 check items and 3 custom
// items.
std::vector<ItemStep> expressItems() {
    std::vector<ItemStep> out = {
        {QStringLiteral("体积"), QStringLiteral("ZDTIJI"), 357},
        {QStringLiteral("代收金额"), QStringLiteral("ZDDAISJE"), 357},
        {QStringLiteral("手续费"), QStringLiteral("ZDSHOUXUFEE"), 358},
        {QStringLiteral("保价金额"), QStringLiteral("ZDBJJE"), 359},
        {QStringLiteral("保价费"), QStringLiteral("ZDBJFEE"), 360},
        {QStringLiteral("运费"), QStringLiteral("ZDYUNFEE"), 361},
        {QStringLiteral("寄方编码"), QStringLiteral("ZDJFKHBM"), 29},
        {QStringLiteral("加急费"), QStringLiteral("ZDJIAJIFEE"), 362},
        {QStringLiteral("包装费"), QStringLiteral("ZDBAOZFEE"), 363},
        {QStringLiteral("送货费"), QStringLiteral("ZDSONGHFEE"), 364},
        {QStringLiteral("其他费"), QStringLiteral("ZDQITAFEE"), 365},
        {QStringLiteral("金额大写1"), QStringLiteral("ZDJEDX1"), 366},
    };
    // i = 0 gives 勾选0 / DEFCHECK0 with order 409, and i = 12 gives DEFCHECK12 with order 421; the
    // later LIKE 'DEFCHECK%' fix turns all of these into CHECKBOX items.
    for (int i = 0; i <= 12; ++i)
        out.push_back({QStringLiteral("勾选%1").arg(i), QStringLiteral("DEFCHECK%1").arg(i), 409 + i});
    // i = 3 gives ZDDEF3 with order 470, and i = 5 gives ZDDEF5 with order 472.
    for (int i = 3; i <= 5; ++i)
        out.push_back({QStringLiteral("自定义%1").arg(i), QStringLiteral("ZDDEF%1").arg(i), 467 + i});
    return out;
}

}  // namespace

// Informational message shown after a complete upgrade.
QString upgradeDoneMessage() { return QStringLiteral("恭喜，升级成功啦！"); }
// Shown when the stored version already equals version_.
QString upgradeCurrentMessage() { return QStringLiteral("当前软件已经是V9.28，无需再升级！"); }
// Lists the failed step names one per line, between a heading and a closing request to retry.
QString upgradeIncompleteMessage(const QStringList& failedSteps) {
    return QStringLiteral("升级未全部完成，以下步骤失败：\n") + failedSteps.join(u'\n') +
           QStringLiteral("\n\n请排除问题后重新升级。");
}

// Only stores references and strings; the template connection stays closed until
// openTemplateDatabase() or run().
SchemaUpgrade::SchemaUpgrade(Database& main, Settings& settings, platform::MessageSink& sink,
                             const QString& templateFile, const QString& version)
    : main_(main), settings_(settings), sink_(sink), templateFile_(templateFile), version_(version) {}

// Fetched from Database on every call, so the building blocks always use its current connection.
QSqlDatabase SchemaUpgrade::mainDb() const { return main_.db(); }

// Only shows the text; marking the step as failed is left to stepFailed.
void SchemaUpgrade::report(const QString& text) { sink_.error(text); }

// Keeps each name once, so the six common-template updates that share one step name produce at
// most one line in the final message.
void SchemaUpgrade::stepFailed(const QString& what) {
    if (!failed_.contains(what)) failed_ << what;
}

// Tests in order: empty or placeholder path, not an existing file, then no EPData.ini under the
// file's folder; the first failing test picks the message, and the caller gets only the text.
QString SchemaUpgrade::environmentMessage(const QString& programFile) {
    const QString f = programFile.trimmed();
    if (f.isEmpty() || f == QStringLiteral("请选择.."))
        return QStringLiteral("请选择青岚快递打印软件的主运行程序(例如:D:/青岚打印/青岚V927.exe)~");
    const QFileInfo info(f);
    if (!info.isFile()) return QStringLiteral("主程序文件无效~");
    const QDir dir = info.absoluteDir();
    // Data folders written on Windows may spell it either way.
    if (!QFileInfo(dir.filePath(QStringLiteral("data/EPData.ini"))).isFile() &&
        !QFileInfo(dir.filePath(QStringLiteral("Data/EPData.ini"))).isFile())
        return QStringLiteral("主程序数据文件无效，请重新选择符合完整的主程序文件~");
    return QStringLiteral("环境OK，可以升级~");
}

// ------------------------------------------------------------------ blocks

bool SchemaUpgrade::aIFExistsColumn(const QString& table, const QString& column, QSqlDatabase db) const {
    // A default-constructed QSqlDatabase is invalid, which is how callers ask for the main
    // connection.
    if (!db.isValid()) db = mainDb();
    // A closed connection reads as "missing", so addIfMissing then tries aAddColumn, which reports
    // the database as not open.
    if (!db.isOpen()) return false;
    // Not by selecting the column: SQLite reads an unknown quoted name as a
    // text literal, so that test would always pass.
    return tableColumns(db, table).contains(column, Qt::CaseInsensitive);
}

// Maps the type word to a declaration, e.g. ("string", 0) gives VARCHAR(50) COLLATE NOCASE,
// ("number", any size) gives INTEGER, and any other word is used as written; identifiers are
// quoted but the declaration is not.
bool SchemaUpgrade::aAddColumn(const QString& table, const QString& column, QSqlDatabase db, int size,
                               const QString& type) {
    if (!db.isValid()) db = mainDb();
    const QString t = type.trimmed().toLower();
    QString decl;
    if (t == QLatin1String("text") || t == QLatin1String("string"))
        decl = QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(size > 0 ? size : 50);
    else if (t == QLatin1String("number") || t == QLatin1String("numeric"))
        decl = QStringLiteral("INTEGER");
    else
        decl = type.trimmed();
    bool ok = false;
    QString why;
    // A closed connection still goes through the error report and the progress step below, so each
    // attempted column counts the same.
    if (!db.isOpen()) {
        why = QStringLiteral("数据库未打开");
    } else {
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(quoteIdentifier(table), quoteIdentifier(column), decl));
        if (!ok) why = q.lastError().text();
    }
    if (!ok) report(QStringLiteral("修改表结构(") + column + QStringLiteral(")错误,Error=") + why);
    // Advances by one whether the ALTER succeeded or not.
    ProgressBarGrow(1, QStringLiteral("升级表存储结构...") + table);
    return ok;
}

// Returns true without touching progress when the column already exists; added is set only when
// this call created it.
bool SchemaUpgrade::addIfMissing(const QString& table, const QString& column, QSqlDatabase db, int size,
                                 const QString& type, bool* added) {
    if (added) *added = false;
    if (aIFExistsColumn(table, column, db)) return true;
    const bool ok = aAddColumn(table, column, db, size, type);
    if (ok && added) *added = true;
    if (!ok) stepFailed(QStringLiteral("表结构 %1.%2").arg(table, column));
    return ok;
}

// Any failure of the LIMIT 0 probe is taken as "table missing" and the create statement is tried;
// created stays false when the probe succeeds.
bool SchemaUpgrade::CreateTableIFNotExists(const QString& table, const QString& createStatement, bool* created) {
    if (created) *created = false;
    QSqlQuery q(mainDb());
    if (q.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoteIdentifier(table)))) return true;
    if (q.exec(createStatement)) {
        if (created) *created = true;
        return true;
    }
    report(QStringLiteral("创建表格失败") + table);
    return false;
}

// The table is created with an autoincrement Id, so seeding a fresh table and seeding an emptied
// one go down the same insert path.
bool SchemaUpgrade::CreateMatchColumnTableIFNotExists() {
    bool created = false;
    if (!CreateTableIFNotExists(QStringLiteral("MatchColumn"),
                                QStringLiteral("CREATE TABLE MatchColumn (Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                               "MatchType VARCHAR(50) COLLATE NOCASE, ItemName VARCHAR(50) COLLATE "
                                               "NOCASE, SourceName VARCHAR(200) COLLATE NOCASE, ShowOrd INTEGER "
                                               "DEFAULT 0)"),
                                &created))
        return false;
    if (!created) {
        // Only an empty table is seeded: the rows a user added or changed stay.
        const QStringList n = queryTexts(mainDb(), QStringLiteral("SELECT count(*) FROM MatchColumn"));
        if (n.isEmpty()) {
            report(QStringLiteral("MatchColumn表格初始化数据失败!"));
            return false;
        }
        // A table that already has rows is left exactly as it is.
        if (n.first().toInt() > 0) return true;
    }
    QString why;
    // The seed insert runs inside main_.transaction, and why receives the insert's error text.
    if (!main_.transaction([&] { return insertMatchColumnSeedRows(mainDb(), &why); }, &why)) {
        report(QStringLiteral("MatchColumn表格初始化数据失败!"));
        return false;
    }
    return true;
}

// Opens at most once per object; later calls reuse the open connection.
bool SchemaUpgrade::openTemplateDatabase(QString* error) {
    if (templates_.isOpen()) return true;
    if (templateFile_.isEmpty()) {
        if (error) *error = QStringLiteral("没有模板数据库");
        return false;
    }
    return templates_.open(templateFile_, SqliteFile::Mode::ReadWrite, error);
}

// Writes version_ into the template database: the lowest-Id "version" row is updated, or one is
// inserted with CheckTypeId 0. Returns false when the template connection is not open.
bool SchemaUpgrade::CreateTemplateConfigTable() {
    QSqlDatabase db = templates_.db();
    if (!db.isOpen()) return false;
    QSqlQuery q(db);
    auto readVersion = [&] {
        return runBound(q, QStringLiteral("SELECT Id FROM _Config WHERE DMName = ? ORDER BY Id LIMIT 1"),
                        {kVersionOption});
    };
    // A failed select is taken to mean _Config is missing; it is created and the select is run
    // again before going on.
    if (!readVersion()) {
        if (!q.exec(QStringLiteral("CREATE TABLE _Config (Id INTEGER PRIMARY KEY AUTOINCREMENT, DMName "
                                   "VARCHAR(50) COLLATE NOCASE, DMValue VARCHAR(200) COLLATE NOCASE, "
                                   "CheckTypeId INTEGER)")) ||
            !readVersion())
            return false;
    }
    // Reads the row selected by the last readVersion() call; no row leads to the insert below.
    if (q.next()) {
        const int id = q.value(0).toInt();
        return runBound(q, QStringLiteral("UPDATE _Config SET DMValue = ? WHERE Id = ?"), {version_, id});
    }
    return runBound(q, QStringLiteral("INSERT INTO _Config(DMName, DMValue, CheckTypeId) VALUES(?, ?, 0)"),
                    {kVersionOption, version_});
}

// For types with an empty TypeFirstName, stores the text before the first bracket, e.g. TypeName
// "ABC（标准）" gives "ABC"; names without any bracket are left empty.
bool SchemaUpgrade::initTypeFirstNameValue() {
    QSqlQuery q(mainDb());
    if (!q.exec(QStringLiteral("SELECT CheckTypeID, TypeName FROM CKTypeTable "
                               "WHERE TypeFirstName IS NULL OR TypeFirstName = ''"))) {
        report(q.lastError().text());
        return false;
    }
    std::vector<std::pair<int, QString>> fills;
    while (q.next()) {
        const QString full = q.value(1).toString();
        // The full-width bracket is searched first, so it wins even when an ASCII one comes
        // earlier.
        qsizetype at = full.indexOf(QStringLiteral("（"));
        if (at < 0) at = full.indexOf(u'(');
        if (at >= 0) fills.emplace_back(q.value(0).toInt(), full.left(at));
    }
    // The rows are collected before any update because the same query object runs the UPDATEs, so
    // the select must be finished first.
    q.finish();
    for (const auto& [id, first] : fills) {
        if (!runBound(q, QStringLiteral("UPDATE CKTypeTable SET TypeFirstName = ? WHERE CheckTypeID = ?"),
                      {first, id})) {
            report(q.lastError().text());
            return false;
        }
    }
    return true;
}

// Inserts the item only when no row has the same kind and, compared case-insensitively, the same
// upper-cased name; an empty type becomes "Text". Progress advances by one in every case.
bool SchemaUpgrade::aInsertNameDictItemIFLost(const QString& kind, const QString& label, const QString& type,
                                              int order, int printFlag, const QString& itemName) {
    const QString name = itemName.toUpper();
    QSqlQuery q(mainDb());
    bool ok = runBound(q, QStringLiteral("SELECT count(*) FROM NameDict WHERE CheckTypeName = ? AND CtlName = ? COLLATE NOCASE"),
                       {kind, name}) &&
              q.next();
    // A failed count query leaves ok false, so nothing is inserted and the error is reported.
    if (ok && q.value(0).toInt() == 0) {
        q.finish();
        ok = runBound(q,
                      QStringLiteral("INSERT INTO NameDict(CheckTypeName, CtlName, CtlLabel, PrintItem, ShowOrd, "
                                     "CtlType) VALUES(?, ?, ?, ?, ?, ?)"),
                      {kind, name, label, printFlag, order, type.isEmpty() ? QStringLiteral("Text") : type});
    }
    if (!ok)
        report(QStringLiteral("升级模型数据失败(") + kind + u',' + name + QStringLiteral("):") +
               q.lastError().text());
    ProgressBarGrow(1, QStringLiteral("升级单据模型..."));
    return ok;
}

// The type word chooses the bound value: text words bind value as given, "number" truncates, e.g.
// "12.7" becomes 12, and "numeric" binds the double 12.7. An unknown word returns false without a
// progress step.
bool SchemaUpgrade::aUpdateColumnValue(const QString& table, const QString& column, const QString& condition,
                                       const QString& type, const QString& value,
                                       const QVariantList& conditionValues) {
    const QString t = type.trimmed().toLower();
    QVariant bound;
    if (t == QLatin1String("varchar") || t == QLatin1String("text") || t == QLatin1String("string")) {
        bound = value;
    } else if (t == QLatin1String("number")) {
        bound = qlonglong(value.trimmed().toDouble());
    } else if (t == QLatin1String("numeric")) {
        bound = value.trimmed().toDouble();
    } else {
        report(QStringLiteral("类型错误，不支持的类型-") + type);
        return false;
    }
    // An empty condition becomes 1=1, so every row of the table is updated.
    const QString where = condition.trimmed().isEmpty() ? QStringLiteral(" 1=1 ") : condition;
    QSqlQuery q(mainDb());
    // The SET placeholder comes before those in the condition, so the value is bound first,
    // followed by conditionValues in order.
    QVariantList values{bound};
    values += conditionValues;
    const bool ok = runBound(q,
                             QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                                 .arg(quoteIdentifier(table), quoteIdentifier(column), where),
                             values);
    ProgressBarGrow(5, table + QStringLiteral("升级数据"));
    if (!ok) report(table + QStringLiteral("表升级数据失败.") + q.lastError().text());
    return ok;
}

// ---------------------------------------------------------------- progress

void SchemaUpgrade::ProgressBarInit(int maximum) {
    // Resets the position and sends the plain label at once so the handler starts from zero.
    maximum_ = maximum;
    position_ = 0;
    label_ = QStringLiteral("进度:");
    if (progress_) progress_(position_, maximum_, label_);
}

// The handler receives the position clamped to maximum, but the label shows the raw count, e.g.
// 152 of 150 is sent as 150 with the label "进度:152/150".
void SchemaUpgrade::ProgressBarGrow(int step, const QString& text) {
    position_ += step;
    label_ = QStringLiteral("进度:%1/%2").arg(position_).arg(maximum_);
    if (!text.isEmpty()) label_ += QStringLiteral(" >> ") + text;
    if (progress_) progress_(qMin(position_, maximum_), maximum_, label_);
}

// Jumps straight to the maximum, whatever steps were actually counted.
void SchemaUpgrade::ProgressBarEnd() {
    position_ = maximum_;
    label_ = QStringLiteral("进度:%1/%1    升级完成！").arg(maximum_);
    if (progress_) progress_(position_, maximum_, label_);
}

// ----------------------------------------------------------------- upgrade

SchemaUpgrade::Outcome SchemaUpgrade::run() {
    // Cleared first so failedSteps() describes only this run.
    failed_.clear();
    // 1. Nothing to do when this release already upgraded the database.
    if (settings_.getConfigByname(kVersionOption) == version_) {
        sink_.inform(upgradeCurrentMessage());
        return Outcome::AlreadyCurrent;
    }
    // A fixed maximum; the steps actually counted depend on how many columns are missing and how
    // many templates exist.
    ProgressBarInit(150);
    QSqlDatabase m = mainDb();
    const QString ckc = QStringLiteral("CKControl");
    // Nine numeric CKControl columns; the width is ignored for "number".
    for (const char* c : {"ctlLH", "ctlH", "ctlW", "NeedShow", "NeedPrint", "SrcX", "SrcY", "SrcW", "SrcH"})
        addIfMissing(ckc, QString::fromLatin1(c), m, 0, QStringLiteral("number"));
    addIfMissing(ckc, QStringLiteral("CtlType"), m, 30, QStringLiteral("string"));
    addIfMissing(ckc, QStringLiteral("InitValue"), m, 80, QStringLiteral("string"));
    addIfMissing(QStringLiteral("NameDict"), QStringLiteral("CtlData"), m, 100, QStringLiteral("string"));
    addIfMissing(QStringLiteral("NameDict"), QStringLiteral("CtlType"), m, 20, QStringLiteral("string"));
    const QString ckt = QStringLiteral("CKTypeTable");
    addIfMissing(ckt, QStringLiteral("IsCommon"), m, 10, QStringLiteral("string"));
    addIfMissing(ckt, QStringLiteral("PWidth"), m, 0, QStringLiteral("number"));
    addIfMissing(ckt, QStringLiteral("PHeight"), m, 0, QStringLiteral("number"));
    // Both tables receive the same charge columns; custom columns begin at 3 for ReceiverList and
    // at 1 for DataKDDTable.
    for (const QString table : {QStringLiteral("ReceiverList"), QStringLiteral("DataKDDTable")}) {
        for (const ColumnStep& s : kChargeColumns)
            addIfMissing(table, QString::fromUtf8(s.column), m, s.size, QString::fromLatin1(s.type));
        const int firstCustom = table == QLatin1String("ReceiverList") ? 3 : 1;
        for (int i = firstCustom; i <= 5; ++i)
            addIfMissing(table, QStringLiteral("自定义%1").arg(i), m, 50, QStringLiteral("string"));
    }

    ProgressBarGrow(1, QStringLiteral("升级模板样本结构"));
    QString why;
    // The error is reported but run() goes on; the template steps below then fail on the closed
    // connection and are recorded through stepFailed.
    if (!openTemplateDatabase(&why)) report(QStringLiteral("模板数据库无法打开：") + why);
    QSqlDatabase t = templates_.db();
    for (const char* c : {"SrcX", "SrcY", "SrcH", "SrcW", "NeedShow", "NeedPrint", "CtlLH"})
        addIfMissing(QStringLiteral("_CKControl"), QString::fromLatin1(c), t, 0, QStringLiteral("number"));
    addIfMissing(QStringLiteral("_CKControl"), QStringLiteral("CtlType"), t, 30, QStringLiteral("string"));
    addIfMissing(QStringLiteral("_CKControl"), QStringLiteral("InitValue"), t, 60, QStringLiteral("string"));
    addIfMissing(QStringLiteral("_CKTypeTable"), QStringLiteral("PWidth"), t, 0, QStringLiteral("number"));
    addIfMissing(QStringLiteral("_CKTypeTable"), QStringLiteral("PHeight"), t, 0, QStringLiteral("number"));

    addIfMissing(ckt, QStringLiteral("IniFile"), m, 50, QStringLiteral("string"));
    // The type names are filled in only in the run that adds the TypeFirstName column.
    bool firstNameAdded = false;
    addIfMissing(ckt, QStringLiteral("TypeFirstName"), m, 50, QStringLiteral("string"), &firstNameAdded);
    if (firstNameAdded && !initTypeFirstNameValue()) stepFailed(QStringLiteral("模板种类名称补全"));

    // Both calls record a named step instead of stopping run(), so a retry will repeat them.
    if (!CreateTemplateConfigTable()) stepFailed(QStringLiteral("模板数据库版本记录"));
    if (!CreateMatchColumnTableIFNotExists()) stepFailed(QStringLiteral("导入列名对照表(MatchColumn)"));

    // Each missing item is inserted with print flag 1 and the order from expressItems.
    for (const ItemStep& s : expressItems())
        if (!aInsertNameDictItemIFLost(kExpressKind, s.label, QStringLiteral("Text"), s.order, 1, s.name))
            stepFailed(QStringLiteral("快递单项目 ") + s.name);

    // Item names in upper case and item kinds normalised. Kinds the windows
    // draw differently (labels, lines, pictures, shapes) keep theirs.
    const std::pair<const char*, const char*> fixes[] = {
        {"UPDATE NameDict SET CtlName = UPPER(CtlName)", "编码大小写修正..."},
        {"UPDATE NameDict SET CtlType = 'TEXT' WHERE CtlType IS NULL OR "
         "UPPER(TRIM(CtlType)) NOT IN ('LABEL', 'LINE', 'IMAGE', 'SHAPE')",
         "编码修正，控件类型TEXT..."},
        {"UPDATE NameDict SET CtlType = 'CHECKBOX' WHERE CtlName LIKE 'DEFCHECK%'", "编码修正，控件类型CHECKBOX..."},
    };
    // These statements end run() with Failed at the first error, without a step name and without
    // writing the version.
    for (const auto& [sql, text] : fixes) {
        QSqlQuery q(m);
        if (!q.exec(QString::fromUtf8(sql))) {
            sink_.error(QStringLiteral("升级失败，意外错误:") + q.lastError().text());
            return Outcome::Failed;
        }
        ProgressBarGrow(1, QString::fromUtf8(text));
    }

    // The ids serve only to count: each one advances progress by one and gives idle_ a turn.
    const QStringList ids = queryTexts(m, QStringLiteral("SELECT CheckTypeID FROM CKTypeTable"));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        ProgressBarGrow(1, QStringLiteral("升级模板数据.."));
        if (idle_) idle_();
    }

    // Two placeholders: a TypeName pattern and the Visiable value.
    const QString common = QStringLiteral(" TypeName LIKE ? AND Visiable = ?");
    // Each name is wrapped as %name% and paired with "启用", so only enabled templates of these
    // types are marked common.
    for (const char* courier : {"邮政快递", "申通速递", "圆通速递", "韵达快运", "顺丰速运"})
        if (!aUpdateColumnValue(QStringLiteral("ckTypeTable"), QStringLiteral("isCommon"), common,
                                QStringLiteral("string"), QStringLiteral("是"),
                                {QStringLiteral("%") + QString::fromUtf8(courier) + u'%', QStringLiteral("启用")}))
            stepFailed(QStringLiteral("常用模板标记"));
    // Templates whose IsDefault is "默认" are also marked common.
    if (!aUpdateColumnValue(QStringLiteral("ckTypeTable"), QStringLiteral("isCommon"), QStringLiteral(" IsDefault = ?"),
                            QStringLiteral("string"), QStringLiteral("是"), {QStringLiteral("默认")}))
        stepFailed(QStringLiteral("常用模板标记"));

    // A run with any recorded failure returns Incomplete and keeps the old version.
    if (!failed_.isEmpty()) {
        // The version stays old so the next run tries the failed steps again.
        sink_.error(upgradeIncompleteMessage(failed_));
        return Outcome::Incomplete;
    }
    // Reached only when every step succeeded; a failure here still leaves the old version in
    // settings.
    if (!settings_.setConfigByname(kVersionOption, version_, &why)) {
        sink_.error(QStringLiteral("升级失败，意外错误:") + why);
        return Outcome::Failed;
    }
    // The progress bar is set to full only after the version has been saved.
    ProgressBarEnd();
    sink_.inform(upgradeDoneMessage());
    return Outcome::Done;
}

}  // namespace store
