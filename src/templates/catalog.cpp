/*
 * Answers look-ups about bill kinds and templates held in CKTypeTable, CKControl, NameDict and the
 * history tables. Each method opens a fresh QSqlQuery on db(), which gives the wrapped
 * store::Database's current connection, or else the bare one. Statements go through run(), which
 * binds every value by position. The only names spliced into SQL are history table and column
 * names, and only after historyTable and historyColumn have mapped them to spellings from the
 * schema's fixed lists. Row mappers turn SELECT * records into TemplateInfo, TemplateItem and
 * KindItem by column name. Three look-ups throw CatalogError; two react to a missing column by
 * running the upgrade handler or repairFirstNames.
 */
#include "templates/catalog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "platform/message_sink.h"
#include "store/database.h"
#include "store/schema.h"

namespace templates {

namespace {

// Prepares and runs a statement with its values bound in order.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& values = {}) {
    // A failed prepare returns false before anything is bound, and the reason stays on q for
    // errorText. Values bind in list order to the ? placeholders, so the list must follow the
    // placeholder order in sql.
    if (!q.prepare(sql)) return false;
    for (const QVariant& v : values) q.addBindValue(v);
    return q.exec();
}

QString errorText(const QSqlQuery& q) { return q.lastError().text(); }

// Collects column 0 of every remaining row as text, so a query with no rows gives an empty list.
QStringList firstColumn(QSqlQuery& q) {
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

// A name the record lacks yields an invalid QVariant, so intOf gives 0 and textOf an empty string
// instead of failing.
int intOf(const QSqlRecord& r, const char* name) {
    return r.value(QString::fromLatin1(name)).toInt();
}
QString textOf(const QSqlRecord& r, const char* name) {
    return r.value(QString::fromLatin1(name)).toString();
}

// Maps one CKTypeTable row. The state columns Visiable, IsDefault and IsCommon stay text, so
// callers compare them with kVisible, kDefault and kCommonYes.
TemplateInfo templateFrom(const QSqlRecord& r) {
    TemplateInfo t;
    t.id = intOf(r, "CheckTypeID");
    t.firstName = textOf(r, "TypeFirstName");
    t.describe = textOf(r, "TypeDescribe");
    t.fullName = textOf(r, "TypeName");
    t.imgFile = textOf(r, "ImgFile");
    t.iniFile = textOf(r, "IniFile");
    t.xMove = intOf(r, "XMove");
    t.yMove = intOf(r, "YMove");
    t.tWidth = intOf(r, "TWidth");
    t.tHeight = intOf(r, "THeight");
    t.pWidth = intOf(r, "PWidth");
    t.pHeight = intOf(r, "PHeight");
    t.hvPrint = intOf(r, "HVPrint");
    t.visiable = textOf(r, "Visiable");
    t.isDefault = textOf(r, "IsDefault");
    t.isCommon = textOf(r, "IsCommon");
    t.showOrd = intOf(r, "ShowOrd");
    t.checkBoxs = textOf(r, "CheckBoxs");
    t.inputBgColor = intOf(r, "InputBgColor");
    t.inputFtColor = intOf(r, "InputFtColor");
    t.preImgUrl = textOf(r, "PreImgURL");
    return t;
}

// Maps one CKControl row. The flags use different tests: NeedShow and NeedPrint take any nonzero
// value as true, while Bold, Italic and UnderLine need a positive one. So a stored -1 makes
// NeedShow true but Bold false.
TemplateItem itemFrom(const QSqlRecord& r) {
    TemplateItem i;
    i.rowId = intOf(r, "ID");
    i.templateId = intOf(r, "CheckTypeID");
    i.name = textOf(r, "CtlName");
    i.label = textOf(r, "CtlCName");
    i.type = textOf(r, "CtlType");
    i.x = intOf(r, "CtlX");
    i.y = intOf(r, "CtlY");
    i.w = intOf(r, "CtlW");
    i.h = intOf(r, "CtlH");
    i.lineHeight = intOf(r, "CtlLH");
    i.srcX = intOf(r, "SrcX");
    i.srcY = intOf(r, "SrcY");
    i.srcW = intOf(r, "SrcW");
    i.srcH = intOf(r, "SrcH");
    i.needShow = intOf(r, "NeedShow") != 0;
    i.needPrint = intOf(r, "NeedPrint") != 0;
    i.fontName = textOf(r, "CtlFontName");
    i.fontSize = intOf(r, "CtlFontSize");
    i.fontColor = textOf(r, "CtlFontColor");
    i.breakFontSize = intOf(r, "BreakFontSize");
    i.bold = intOf(r, "Bold") > 0;
    i.italic = intOf(r, "Italic") > 0;
    i.underline = intOf(r, "UnderLine") > 0;
    i.fitParam = textOf(r, "FitParam");
    i.breakNum = textOf(r, "BreakNum");
    i.initValue = textOf(r, "InitValue");
    i.showOrd = intOf(r, "ShowOrd");
    i.align = textOf(r, "Align");
    return i;
}

// PrintItem is true only for exactly 1, matching the PrintItem = 1 filter in loadKindItems, so a
// stored 2 reads as false.
KindItem kindItemFrom(const QSqlRecord& r) {
    KindItem k;
    k.rowId = intOf(r, "ID");
    k.kindName = textOf(r, "CheckTypeName");
    k.name = textOf(r, "CtlName");
    k.label = textOf(r, "CtlLabel");
    k.data = textOf(r, "CtlData");
    k.type = textOf(r, "CtlType");
    k.printItem = intOf(r, "PrintItem") == 1;
    k.showOrd = intOf(r, "ShowOrd");
    k.groups = textOf(r, "Groups");
    return k;
}

// The canonical spelling of a history table, empty when it is not one.
QString historyTable(const QString& name) {
    // Matching ignores case, but the name returned is the list's own spelling, so the text that
    // reaches SQL comes from the schema.
    for (const QString& t : store::historyTables())
        if (t.compare(name, Qt::CaseInsensitive) == 0) return t;
    return {};
}

// The canonical spelling of a column of a history table, empty when the
// table has no such column.
QString historyColumn(const QString& table, const QString& column) {
    // The table match is exact, so callers pass the canonical name that historyTable returned;
    // only the column match ignores case.
    for (const store::TableDef& t : store::mainTables()) {
        if (t.name != table) continue;
        for (const store::ColumnDef& c : t.columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.name;
    }
    return {};
}

}  // namespace

// Keeps a pointer so that db() asks for the connection on every call; bare_ stays a default,
// invalid connection.
Catalog::Catalog(store::Database& db, platform::MessageSink& sink) : database_(&db), sink_(sink) {}

// database_ stays null here, and that is how db() chooses bare_.
Catalog::Catalog(QSqlDatabase db, platform::MessageSink& sink) : bare_(db), sink_(sink) {}

QSqlDatabase Catalog::db() const { return database_ ? database_->db() : bare_; }

QString Catalog::getTypeCodeByTypeName(const QString& kindName) {
    // Two kind names share the code fpiv. Any name not exactly equal to an entry, even with extra
    // spaces, gives an empty string.
    static const std::pair<const char*, const char*> codes[] = {
        {"电汇单", "dhd"},         {"支票", "zp"},           {"进账单", "jzd"},
        {"汇票申请书", "hp"},      {"承兑汇票", "cdhp"},     {"缴款单", "jkd"},
        {"境外汇款申请书", "jwh"}, {"贷记凭证", "djpz"},     {"快递单", "kdd"},
        {"海关缴款单", "hgjkd"},   {"海关载货单", "hgzhd"},  {"普通发票收据", "fpiv"},
        {"发票及收据", "fpiv"},    {"货运发票", "hyfp"},     {"出口商品发票", "cksp"},
        {"国际货运发票", "ivIntel"}, {"定制单", "def"},
    };
    // Linear scan over the seventeen entries, converting each UTF-8 literal on every call.
    for (const auto& [name, code] : codes)
        if (kindName == QString::fromUtf8(name)) return QString::fromLatin1(code);
    return {};
}

QString Catalog::fullName(const QString& kindName, const QString& describe) {
    // Uses full-width brackets, which firstNameFromFullName looks for first when it splits the
    // name back.
    return kindName + QStringLiteral("（") + describe + QStringLiteral("）");
}

QString Catalog::firstNameFromFullName(const QString& fullName) {
    // The full-width bracket wins: in "A(x)（y）" the cut falls at "（" and gives "A(x)". With
    // neither bracket the text comes back whole.
    qsizetype at = fullName.indexOf(QStringLiteral("（"));
    if (at < 0) at = fullName.indexOf(u'(');
    return at < 0 ? fullName : fullName.left(at);
}

QStringList Catalog::loadCheckTypeFirstNameList() const {
    QSqlQuery q(db());
    // Kind names come from NameDict, not CKTypeTable, so a kind with dictionary rows but no
    // template is still listed. A failed query looks the same as having no kinds.
    if (!run(q, QStringLiteral("SELECT DISTINCT CheckTypeName FROM NameDict "
                               "WHERE CheckTypeName IS NOT NULL ORDER BY CheckTypeName")))
        return {};
    return firstColumn(q);
}

QString Catalog::loadDefaultTypeFirstName() const {
    // The NameDict row with the lowest ID decides the default kind; an empty table or a failed
    // query gives an empty string.
    QSqlQuery q(db());
    if (!run(q, QStringLiteral("SELECT CheckTypeName FROM NameDict ORDER BY ID LIMIT 1")) ||
        !q.next())
        return {};
    return q.value(0).toString();
}

int Catalog::loadDefaultCheckTypeId(const QString& kindName) const {
    QSqlQuery q(db());
    // Two-stage look-up: first the lowest-id template marked default; failing that, tell the user
    // and take the lowest-id enabled template. For example, ids 4 (enabled) and 7 (default) give
    // 7; if 7 loses its default mark, the message appears and 4 comes back.
    if (run(q,
            QStringLiteral("SELECT CheckTypeID FROM CKTypeTable WHERE TypeFirstName = ? "
                           "AND IsDefault = ? ORDER BY CheckTypeID LIMIT 1"),
            {kindName, kDefault}) &&
        q.next())
        return q.value(0).toInt();
    sink_.inform(QStringLiteral("没有设定默认的") + kindName +
                 QStringLiteral(",请到【系统管理】-【模板管理】，设定!"));
    // This is also reached when the first query failed, so a database error reaches the user as a
    // missing default.
    if (run(q,
            QStringLiteral("SELECT CheckTypeID FROM CKTypeTable WHERE TypeFirstName = ? "
                           "AND Visiable = ? ORDER BY CheckTypeID LIMIT 1"),
            {kindName, kVisible}) &&
        q.next())
        return q.value(0).toInt();
    sink_.inform(QStringLiteral("没有找到任何启用的【") + kindName + QStringLiteral("】模板！"));
    // -1 here means nothing is enabled; loadCheckTypeIDByFirstAndLastName uses 0 for no match.
    return -1;
}

QStringList Catalog::loadCommonTypeLastNameList(const QString& kindName) const {
    QStringList out;
    // An empty kind returns silently, whereas loadCheckTypeLastNameList tells the user.
    if (kindName.isEmpty()) return out;
    QSqlQuery q(db());
    // Distinct pairs in a stable order: display order, then id.
    if (!run(q,
             QStringLiteral("SELECT TypeDescribe, IsDefault, MIN(ShowOrd) AS o, MIN(CheckTypeID) AS i "
                            "FROM CKTypeTable WHERE TypeFirstName = ? AND Visiable = ? "
                            "AND IsCommon = ? GROUP BY TypeDescribe, IsDefault ORDER BY o, i"),
             {kindName, kVisible, kCommonYes})) {
        // An error that names IsCommon is treated as a schema without that column: the upgrade
        // handler runs if one is set, and the user is asked to restart. Any other error just gives
        // an empty list.
        if (errorText(q).contains(QLatin1String("IsCommon"), Qt::CaseInsensitive)) {
            if (upgrade_) upgrade_();
            sink_.inform(QStringLiteral("请尝试重新启动软件！"));
        }
        return out;
    }
    while (q.next()) {
        const QString describe = q.value(0).toString();
        // Rows arrive in display order and a default row moves to the front: B (order 1) and A
        // (order 2, default) give A, B. Because of the grouping on IsDefault, a describe with both
        // default and non-default templates appears twice.
        if (q.value(1).toString() == kDefault) out.prepend(describe);
        else out.append(describe);
    }
    return out;
}

QStringList Catalog::loadCheckTypeLastNameList(const QString& kindName) const {
    // Unlike loadCommonTypeLastNameList, an empty kind here shows a message before returning
    // empty.
    if (kindName.isEmpty()) {
        sink_.inform(QStringLiteral("没有指定单据类型，无法调入确定的模板种类！"));
        return {};
    }
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("SELECT TypeDescribe FROM CKTypeTable WHERE TypeFirstName = ? "
                            "AND Visiable = ? ORDER BY TypeDescribe"),
             {kindName, kVisible}))
        return {};
    return firstColumn(q);
}

QStringList Catalog::loadCheckTypeFullNameList(const QString& kindName) const {
    QSqlQuery q(db());
    // An empty kind lists the enabled templates of every kind.
    const bool ok =
        kindName.isEmpty()
            ? run(q, QStringLiteral("SELECT TypeName FROM CKTypeTable WHERE Visiable = ? "
                                    "ORDER BY TypeName"),
                  {kVisible})
            : run(q, QStringLiteral("SELECT TypeName FROM CKTypeTable WHERE TypeFirstName = ? "
                                    "AND Visiable = ? ORDER BY TypeName"),
                  {kindName, kVisible});
    return ok ? firstColumn(q) : QStringList();
}

int Catalog::loadCheckTypeIDByFirstAndLastName(const QString& kindName,
                                               const QString& describe) const {
    QSqlQuery q(db());
    // First matches the separate kind and describe columns. The second query finds rows by their
    // combined TypeName instead, so kind K with describe D also matches TypeName "K（D）".
    if (run(q,
            QStringLiteral("SELECT CheckTypeID FROM CKTypeTable WHERE TypeFirstName = ? "
                           "AND TypeDescribe = ? ORDER BY CheckTypeID LIMIT 1"),
            {kindName, describe}) &&
        q.next())
        return q.value(0).toInt();
    if (run(q,
            QStringLiteral("SELECT CheckTypeID FROM CKTypeTable WHERE TypeName = ? "
                           "ORDER BY CheckTypeID LIMIT 1"),
            {fullName(kindName, describe)}) &&
        q.next())
        return q.value(0).toInt();
    // 0 covers both no matching template and a failed query.
    return 0;
}

// Unlike the int look-ups, this returns the id as text, with "0" for no match or a failed query.
QString Catalog::loadCheckTypeIDByTypeFullName(const QString& name) const {
    QSqlQuery q(db());
    if (run(q,
            QStringLiteral("SELECT CheckTypeID FROM CKTypeTable WHERE TypeName = ? "
                           "ORDER BY CheckTypeID LIMIT 1"),
            {name}) &&
        q.next())
        return QString::number(q.value(0).toInt());
    return QStringLiteral("0");
}

QString Catalog::loadCheckTypeFullNameByID(int id) const {
    QSqlQuery q(db());
    if (run(q, QStringLiteral("SELECT TypeName FROM CKTypeTable WHERE CheckTypeID = ?"), {id}) &&
        q.next())
        return q.value(0).toString();
    return {};
}

QString Catalog::loadCheckTypeFirstNameByID(int id) const {
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("SELECT TypeFirstName, TypeName FROM CKTypeTable "
                            "WHERE CheckTypeID = ?"),
             {id})) {
        // An error that mentions TypeFirstName is treated as a missing column. repairFirstNames
        // adds and fills the column, but this call still returns empty; only later calls see the
        // result.
        if (errorText(q).contains(QLatin1String("TypeFirstname"), Qt::CaseInsensitive))
            repairFirstNames();
        return {};
    }
    if (!q.next()) return {};
    const QString first = q.value(0).toString();
    // A row with an empty TypeFirstName falls back to the kind part of its TypeName.
    if (!first.isEmpty()) return first;
    return firstNameFromFullName(q.value(1).toString());
}

// Adds TypeFirstName if tableColumns lacks it, then fills null or empty values from TypeName. Rows
// whose TypeName has neither bracket stay empty, because firstNameFromFullName would only return
// the whole name for them.
void Catalog::repairFirstNames() const {
    QSqlDatabase d = db();
    QSqlQuery q(d);
    // When the column is missing and ALTER TABLE fails, nothing is repaired.
    if (!store::tableColumns(d, QStringLiteral("CKTypeTable"))
             .contains(QStringLiteral("TypeFirstName"), Qt::CaseInsensitive) &&
        !q.exec(QStringLiteral("ALTER TABLE CKTypeTable ADD COLUMN TypeFirstName TEXT COLLATE NOCASE")))
        return;
    if (!q.exec(QStringLiteral("SELECT CheckTypeID, TypeName FROM CKTypeTable "
                               "WHERE TypeFirstName IS NULL OR TypeFirstName = ''")))
        return;
    // Updates are collected first and run only after the SELECT has been read out, because q is
    // re-prepared for each UPDATE and would lose the result set being walked.
    std::vector<std::pair<int, QString>> fills;
    while (q.next()) {
        const QString full = q.value(1).toString();
        if (full.contains(QStringLiteral("（")) || full.contains(u'('))
            fills.emplace_back(q.value(0).toInt(), firstNameFromFullName(full));
    }
    for (const auto& [id, first] : fills)
        run(q, QStringLiteral("UPDATE CKTypeTable SET TypeFirstName = ? WHERE CheckTypeID = ?"),
            {first, id});
}

QString Catalog::loadCheckTypeLastNameByID(int id) const {
    QSqlQuery q(db());
    if (run(q, QStringLiteral("SELECT TypeDescribe FROM CKTypeTable WHERE CheckTypeID = ?"),
            {id}) &&
        q.next())
        return q.value(0).toString();
    return {};
}

bool Catalog::CheckTypeExists(const QString& kindName, const QString& describe) const {
    QSqlQuery q(db());
    // A failed query or a missing result row throws instead of returning false, so a database
    // error is never read as "does not exist".
    if (!run(q,
             QStringLiteral("SELECT count(*) FROM CKTypeTable WHERE TypeFirstName = ? "
                            "AND TypeDescribe = ?"),
             {kindName, describe}) ||
        !q.next())
        throw CatalogError(QStringLiteral("CheckTypeExists:") + errorText(q));
    return q.value(0).toInt() > 0;
}

QString Catalog::loadMaxNewCheckTypeId() const {
    QSqlQuery q(db());
    // MAX over an empty table is NULL, which becomes "1"; otherwise the result is max + 1, so 41
    // gives "42". The value is read as 64-bit before adding.
    if (!run(q, QStringLiteral("SELECT MAX(CheckTypeID) FROM CKTypeTable")) || !q.next())
        throw CatalogError(QStringLiteral("NewMaxCheckTypeId:") + errorText(q));
    if (q.value(0).isNull()) return QStringLiteral("1");
    return QString::number(q.value(0).toLongLong() + 1);
}

UserXYMove Catalog::loadUserXYMoveByFirstName(const QString& kindName) const {
    QSqlQuery q(db());
    // Picks the row whose IsCommon, then IsDefault, sorts lowest as text, then the lowest id. A
    // failed query throws; no matching row returns found = false with zero offsets.
    if (!run(q,
             QStringLiteral("SELECT XMove, YMove FROM CKTypeTable WHERE TypeFirstName = ? "
                            "ORDER BY IsCommon, IsDefault, CheckTypeID LIMIT 1"),
             {kindName}))
        throw CatalogError(QStringLiteral("用户常用单据偏移参数获取失败!:") + errorText(q));
    UserXYMove m;
    if (q.next()) {
        m.found = true;
        m.xMove = q.value(0).toInt();
        m.yMove = q.value(1).toInt();
    }
    return m;
}

QString Catalog::getHXPaperIn(int id) const {
    QSqlQuery q(db());
    // Empty means either no such template or a failed query.
    if (run(q, QStringLiteral("SELECT HVPrint FROM CKTypeTable WHERE CheckTypeID = ?"), {id}) &&
        q.next())
        return q.value(0).toString();
    return {};
}

QStringList Catalog::loadHistoryTypeNameList(const QString& table) const {
    // Uses the literal as the value column, with no state filter.
    return loadCheckNOList(table, QString(), QStringLiteral("模板种类"));
}

QStringList Catalog::loadCheckNOList(const QString& table, const QString& state,
                                     const QString& column) const {
    // Both names are resolved against the schema before any SQL is built. An unknown table skips
    // the column look-up, and both cases give an empty list.
    const QString t = historyTable(table);
    const QString c = t.isEmpty() ? QString() : historyColumn(t, column);
    if (c.isEmpty()) return {};
    // %1 appears twice, so the same quoted column is both selected and tested for NULL.
    QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL")
                      .arg(store::quoteIdentifier(c), store::quoteIdentifier(t));
    QVariantList values;
    if (!state.isEmpty()) {
        // The state filter needs the state column to exist in this table; if it does not, the
        // result is empty rather than an unfiltered list.
        const QString s = historyColumn(t, QStringLiteral("票据状态"));
        if (s.isEmpty()) return {};
        sql += QStringLiteral(" AND %1 = ?").arg(store::quoteIdentifier(s));
        values << state;
    }
    // ORDER BY 1 sorts on the single selected column without naming it again.
    sql += QStringLiteral(" ORDER BY 1");
    QSqlQuery q(db());
    if (!run(q, sql, values)) return {};
    return firstColumn(q);
}

std::optional<TemplateInfo> Catalog::loadTemplate(int id) const {
    QSqlQuery q(db());
    // A missing row and a failed query both give nullopt.
    if (!run(q, QStringLiteral("SELECT * FROM CKTypeTable WHERE CheckTypeID = ?"), {id}) ||
        !q.next())
        return std::nullopt;
    return templateFrom(q.record());
}

std::vector<TemplateInfo> Catalog::loadTemplates() const {
    std::vector<TemplateInfo> out;
    QSqlQuery q(db());
    if (!run(q, QStringLiteral("SELECT * FROM CKTypeTable ORDER BY CheckTypeID"))) return out;
    while (q.next()) out.push_back(templateFrom(q.record()));
    return out;
}

std::vector<TemplateItem> Catalog::loadTemplateItems(int id) const {
    std::vector<TemplateItem> out;
    QSqlQuery q(db());
    // ID breaks ties within a ShowOrd, so the order is stable from call to call.
    if (!run(q, QStringLiteral("SELECT * FROM CKControl WHERE CheckTypeID = ? ORDER BY ShowOrd, ID"),
             {id}))
        return out;
    while (q.next()) out.push_back(itemFrom(q.record()));
    return out;
}

std::optional<TemplateItem> Catalog::loadTemplateItem(int id, const QString& itemName) const {
    QSqlQuery q(db());
    // When several rows share the name, the one with the lowest ID wins.
    if (!run(q,
             QStringLiteral("SELECT * FROM CKControl WHERE CheckTypeID = ? AND CtlName = ? "
                            "ORDER BY ID LIMIT 1"),
             {id, itemName}) ||
        !q.next())
        return std::nullopt;
    return itemFrom(q.record());
}

std::vector<KindItem> Catalog::loadKindItems(const QString& kindName, bool printableOnly) const {
    std::vector<KindItem> out;
    QSqlQuery q(db());
    // Only the PrintItem filter differs; both keep the ShowOrd, ID order.
    const QString sql = printableOnly
                            ? QStringLiteral("SELECT * FROM NameDict WHERE CheckTypeName = ? "
                                             "AND PrintItem = 1 ORDER BY ShowOrd, ID")
                            : QStringLiteral("SELECT * FROM NameDict WHERE CheckTypeName = ? "
                                             "ORDER BY ShowOrd, ID");
    if (!run(q, sql, {kindName})) return out;
    while (q.next()) out.push_back(kindItemFrom(q.record()));
    return out;
}

}  // namespace templates
