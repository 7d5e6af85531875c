#include "store/schema.h"

#include <QCryptographicHash>

#include <QSqlError>
#include <QSqlQuery>

namespace store {

namespace {

// Text compares without case, as the bill database always has.
const QString T = QStringLiteral("TEXT COLLATE NOCASE");
const QString I = QStringLiteral("INTEGER");
// Columns of this type follow SQLite's AUTOINCREMENT rule: a rowid once used is not handed out
// again, even after its row is deleted.
const QString KEY = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");

// Builds column definitions from name and type pairs; names are read as UTF-8, so the Chinese
// column names can be written as plain literals.
std::vector<ColumnDef> cols(std::initializer_list<std::pair<const char*, QString>> l) {
    std::vector<ColumnDef> out;
    for (const auto& [n, t] : l) out.push_back({QString::fromUtf8(n), t});
    return out;
}

// Appends columns that all take the case-blind text type T.
void addText(std::vector<ColumnDef>& v, std::initializer_list<const char*> names) {
    for (const char* n : names) v.push_back({QString::fromUtf8(n), T});
}

// Shared by CKTypeTable and the template database's _CKTypeTable, which adds two columns.
// CheckTypeID is an alias of the rowid without AUTOINCREMENT.
std::vector<ColumnDef> templateTypeColumns() {
    return cols({{"CheckTypeID", QStringLiteral("INTEGER PRIMARY KEY")},
                 {"TypeFirstName", T},
                 {"TypeDescribe", T},
                 {"TypeName", T},
                 {"ImgFile", T},
                 {"IniFile", T},
                 {"XMove", I + " DEFAULT 0"},
                 {"YMove", I + " DEFAULT 0"},
                 {"TWidth", I},
                 {"THeight", I},
                 {"PWidth", I},
                 {"PHeight", I},
                 {"HVPrint", I + " DEFAULT 0"},
                 {"Visiable", T},
                 {"IsDefault", T},
                 {"IsCommon", T},
                 {"ShowOrd", I + " DEFAULT 0"},
                 {"CheckBoxs", T},
                 {"InputBgColor", I},
                 {"InputFtColor", I},
                 {"PreImgURL", T}});
}

// Shared by CKControl and the template database's _ckControl; ID autoincrements in both.
std::vector<ColumnDef> controlColumns() {
    return cols({{"ID", KEY},
                 {"CheckTypeID", I},
                 {"CtlName", T},
                 {"CtlCName", T},
                 {"CtlType", T},
                 {"CtlX", I + " DEFAULT 0"},
                 {"CtlY", I + " DEFAULT 0"},
                 {"CtlW", I + " DEFAULT 0"},
                 {"CtlH", I + " DEFAULT 0"},
                 {"CtlLH", I + " DEFAULT 0"},
                 {"SrcX", I + " DEFAULT 0"},
                 {"SrcY", I + " DEFAULT 0"},
                 {"SrcW", I + " DEFAULT 0"},
                 {"SrcH", I + " DEFAULT 0"},
                 {"NeedShow", I + " DEFAULT 1"},
                 {"NeedPrint", I + " DEFAULT 1"},
                 {"CtlFontName", T},
                 {"CtlFontSize", I},
                 {"CtlFontColor", T},
                 {"BreakFontSize", I},
                 {"Bold", I + " DEFAULT 0"},
                 {"Italic", I + " DEFAULT 0"},
                 {"UnderLine", I + " DEFAULT 0"},
                 {"FitParam", T},
                 {"BreakNum", T},
                 {"InitValue", QStringLiteral("VARCHAR(80) COLLATE NOCASE")},
                 {"ShowOrd", I + " DEFAULT 0"},
                 {"Align", T}});
}

// Numbered line columns in line order: receiptLines(2, {"a", "b"}) gives a1, b1, a2, b2, each of
// type T.
std::vector<ColumnDef> receiptLines(int lines, std::initializer_list<const char*> fields) {
    std::vector<ColumnDef> out;
    for (int i = 1; i <= lines; ++i)
        for (const char* f : fields) out.push_back({QString::fromUtf8(f) + QString::number(i), T});
    return out;
}

void append(std::vector<ColumnDef>& a, const std::vector<ColumnDef>& b) {
    a.insert(a.end(), b.begin(), b.end());
}

// The order of tables, columns and index statements here feeds the schema stamp. Moving an entry
// forces one column check of every database on its next open, though it changes no table that
// already exists.
std::vector<TableDef> buildMain() {
    std::vector<TableDef> t;
    t.push_back({QStringLiteral("configtable"), cols({{"cname", T}, {"cvalue", T}}),
                 {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_configtable_cname ON configtable(cname)")}});
    t.push_back({QStringLiteral("CKTypeTable"), templateTypeColumns(),
                 {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_cktypetable_first ON CKTypeTable(TypeFirstName)")}});
    t.push_back({QStringLiteral("CKControl"), controlColumns(),
                 {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_ckcontrol_type_name ON CKControl(CheckTypeID, CtlName)")}});
    t.push_back({QStringLiteral("NameDict"),
                 cols({{"ID", KEY},
                       {"CheckTypeName", T},
                       {"CtlName", T},
                       {"CtlLabel", T},
                       {"CtlData", QStringLiteral("VARCHAR(100) COLLATE NOCASE")},
                       {"CtlType", T},
                       {"PrintItem", I + " DEFAULT 1"},
                       {"ShowOrd", I + " DEFAULT 0"},
                       {"Groups", T}}),
                 {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_namedict_kind ON NameDict(CheckTypeName, CtlName)")}});
    t.push_back({QStringLiteral("DMTable"),
                 cols({{"ID", KEY}, {"DMName", T}, {"DMValue", T}, {"CheckTypeID", I + " DEFAULT 0"}}),
                 {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_dmtable_name ON DMTable(DMName, CheckTypeID)"),
                  QStringLiteral("CREATE INDEX IF NOT EXISTS ix_dmtable_type ON DMTable(CheckTypeID)")}});
    // Index statements are raw SQL, so non-ASCII column names are quoted by hand here rather than
    // through quoteIdentifier().
    t.push_back({QStringLiteral("DMTable2"), cols({{"类型", T}, {"一级代码", T}, {"二级代码", T}}),
                 {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_dmtable2 ON DMTable2(\"类型\", \"一级代码\")")}});
    t.push_back({QStringLiteral("coins"), cols({{"币种", T}, {"缩写", T}, {"顺序", I + " DEFAULT 0"}}), {}});
    t.push_back({QStringLiteral("UserTable"),
                 cols({{"ID", KEY}, {"UserName", T}, {"Passwd", T}, {"RoleName", T}, {"lastlogin", T}, {"Remark", T}}),
                 {}});
    {
        // Starts with just the key, so addText() appends the text columns after it, followed by
        // the sort column.
        TableDef p{QStringLiteral("CKPersonalInfoTable"), cols({{"ID", KEY}}), {}};
        addText(p.columns, {"全称", "单位类型", "分组", "助记码", "联系人", "电话", "手机", "国家", "省", "市",
                            "镇区", "地址", "邮编", "开户银行", "开户行账号", "开户行地址", "开户行行号", "识别号",
                            "扩展信息", "自定义1", "自定义2", "自定义3"});
        p.columns.push_back({QStringLiteral("排序"), I + " DEFAULT 0"});
        p.indexes = {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_person_name ON CKPersonalInfoTable(\"全称\")"),
                     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_person_code ON CKPersonalInfoTable(\"助记码\")"),
                     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_person_kind ON CKPersonalInfoTable(\"单位类型\", \"分组\")"),
                     // The address book's full list order.
                     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_person_order ON CKPersonalInfoTable(\"排序\", \"全称\" DESC)")};
        t.push_back(p);
    }
    t.push_back({QStringLiteral("ClassPerson"), cols({{"Id", KEY}, {"FullPathName", T}}), {}});
    {
        TableDef p{QStringLiteral("Products"), cols({{"ID", KEY}}), {}};
        addText(p.columns, {"货号", "商品名", "规格", "单位", "单价", "批价", "简码", "备注", "分类"});
        t.push_back(p);
    }
    {
        // No key column: rows of this table have only SQLite's implicit rowid.
        TableDef p{QStringLiteral("DataSaleDetail"), {}, {}};
        addText(p.columns, {"订单号", "货号", "商品名", "规格", "单位", "数量", "单价"});
        t.push_back(p);
    }
    {
        TableDef p{QStringLiteral("ReceiverList"), cols({{"ID", KEY}}), {}};
        addText(p.columns, {"全称", "联系人", "电话", "手机", "国家", "省", "市", "镇区", "地址", "邮编", "内件说明",
                            "备注", "目的站", "批打分组", "列表名", "件数", "重量", "费用", "体积", "代收金额",
                            "手续费", "保价金额", "保价费", "运费", "加急费", "包装费", "送货费", "其他费",
                            "金额大写1", "自定义3", "自定义4", "自定义5"});
        // The import's repeat check looks rows up by name.
        p.indexes = {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_receiver_list ON ReceiverList(\"列表名\", \"批打分组\")"),
                     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_receiver_name ON ReceiverList(\"全称\")")};
        t.push_back(p);
    }
    t.push_back({QStringLiteral("MatchColumn"),
                 cols({{"Id", KEY}, {"MatchType", T}, {"ItemName", T}, {"SourceName", T},
                       {"ShowOrd", I + " DEFAULT 0"}}),
                 {}});
    {
        TableDef p{QStringLiteral("DataKDDTable"), cols({{"流水号", KEY}}), {}};
        addText(p.columns, {"模板种类", "快递单号", "快递帐号", "寄件单位", "寄件联系人", "寄件电话", "寄方手机",
                            "寄件国家", "寄件省", "寄件市县", "寄件镇区", "寄件地址", "寄方邮编", "收件单位",
                            "收件联系人", "收件电话", "收方手机", "收件国家", "收件省", "收件市县", "收件镇区",
                            "收件地址", "收方邮编", "寄件日期", "寄件时间", "物品内容", "件数", "重量", "体积",
                            "总费用", "始发站", "目的站", "备注", "其他选项", "代收金额", "保价金额", "保价费", "运费",
                            "加急费", "包装费", "送货费", "其他费", "手续费", "金额大写1", "自定义1", "自定义2",
                            "自定义3", "自定义4", "自定义5"});
        p.indexes = {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_kdd_date ON DataKDDTable(\"寄件日期\")"),
                     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_kdd_no ON DataKDDTable(\"快递单号\")"),
                     // The express history lists the templates in use when it opens.
                     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_kdd_template ON DataKDDTable(\"模板种类\")")};
        t.push_back(p);
    }
    {
        TableDef p{QStringLiteral("DataCheckReceipt"), cols({{"流水号", KEY}}), {}};
        addText(p.columns, {"模板种类", "票据代码", "票据编号", "票据状态", "出票日期", "顾客名称", "顾客地址",
                            "顾客电话", "顾客税号", "销货方名称"});
        // Five lines of seven fields: 35 text columns numbered 1 to 5, placed between the header
        // fields and the totals.
        append(p.columns, receiptLines(5, {"收费内容", "货号", "规格", "单位", "数量", "单价", "金额"}));
        addText(p.columns, {"合计金额", "币种", "开票人", "收款人", "备注", "其他选项", "自定义1", "自定义2",
                            "自定义3", "自定义4", "自定义5", "自定义6", "自定义7", "自定义8", "自定义9",
                            "自定义10"});
        p.indexes = {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_receipt_date ON DataCheckReceipt(\"出票日期\")"),
                     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_receipt_no ON DataCheckReceipt(\"票据编号\")")};
        t.push_back(p);
    }
    {
        TableDef p{QStringLiteral("DataCKSPTable"), cols({{"流水号", KEY}}), {}};
        addText(p.columns, {"模板种类", "发票代码", "发票编号", "票据编号", "票据状态", "出票日期", "购方单位",
                            "购方地址", "购方电话", "销方单位", "销方地址", "销方电话", "合同号码", "信用证号",
                            "贸易方式", "运输方式", "启运港", "转运港", "目的港", "收汇方式", "币种", "当期汇率"});
        // Seven lines of seven fields: 49 columns.
        append(p.columns, receiptLines(7, {"商品名称", "订单号码", "数量", "单位", "单价", "离岸价", "销售额"}));
        addText(p.columns, {"离岸价合计", "金额合计", "开票人", "勾选项", "备注", "自定义1", "自定义2", "自定义3"});
        p.indexes = {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_cksp_date ON DataCKSPTable(\"出票日期\")"),
                     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_cksp_no ON DataCKSPTable(\"票据编号\")")};
        t.push_back(p);
    }
    {
        TableDef p{QStringLiteral("DataCheckIntel"), cols({{"流水号", KEY}}), {}};
        addText(p.columns, {"模板种类", "票据代码", "票据编号", "票据状态", "出票日期", "顾客名称", "顾客税号"});
        append(p.columns, receiptLines(6, {"收费内容", "货号", "规格", "单位", "数量", "单价", "金额"}));
        addText(p.columns, {"合计金额", "币种", "开票人", "收款人", "备注", "其他选项", "自定义1", "自定义2",
                            "自定义3", "自定义4", "自定义5", "自定义6", "自定义7", "自定义8", "自定义9",
                            "自定义10"});
        p.indexes = {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_intel_date ON DataCheckIntel(\"出票日期\")"),
                     QStringLiteral("CREATE INDEX IF NOT EXISTS ix_intel_no ON DataCheckIntel(\"票据编号\")")};
        t.push_back(p);
    }
    return t;
}

// The template database reuses the main definitions under its own table names. _CKTypeTable also
// carries the image as a BLOB and the INI text inline.
std::vector<TableDef> buildTemplate() {
    std::vector<TableDef> t;
    auto type = templateTypeColumns();
    type.push_back({QStringLiteral("Img_Bytes"), QStringLiteral("BLOB")});
    type.push_back({QStringLiteral("Ini_Text"), T});
    t.push_back({QStringLiteral("_CKTypeTable"), type, {}});
    auto ctl = controlColumns();
    for (auto& c : ctl)
        if (c.name == QLatin1String("InitValue")) c.type = QStringLiteral("VARCHAR(80) COLLATE NOCASE");
    t.push_back({QStringLiteral("_ckControl"), ctl, {}});
    t.push_back({QStringLiteral("_Config"),
                 cols({{"Id", KEY}, {"DMName", T}, {"DMValue", T}, {"CheckTypeId", I}}), {}});
    return t;
}

}  // namespace

// Built on the first call and kept for the program's life; C++ runs this initialisation once, even
// when threads call it together.
const std::vector<TableDef>& mainTables() {
    static const std::vector<TableDef> t = buildMain();
    return t;
}

const std::vector<TableDef>& templateTables() {
    static const std::vector<TableDef> t = buildTemplate();
    return t;
}

// The bill history tables: each keys its rows on the autoincrement column and has date and number
// indexes.
QStringList historyTables() {
    return {QStringLiteral("DataCheckReceipt"), QStringLiteral("DataKDDTable"),
            QStringLiteral("DataCKSPTable"), QStringLiteral("DataCheckIntel")};
}

// Doubles any embedded quote, e.g. a"b becomes "a""b", so a name can't end the identifier early.
QString quoteIdentifier(const QString& name) {
    QString n = name;
    n.replace(u'"', QLatin1String("\"\""));
    return u'"' + n + u'"';
}

QStringList tableColumns(QSqlDatabase db, const QString& table) {
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)))) return out;
    while (q.next()) out << q.value(1).toString();
    return out;
}

bool ensureSchema(QSqlDatabase db, const std::vector<TableDef>& tables, QString* error) {
    QSqlQuery q(db);
    // Any failure stops the whole pass and reports SQLite's message with the statement appended,
    // so the caller sees which table or index failed.
    auto run = [&](const QString& sql) {
        if (q.exec(sql)) return true;
        if (error) *error = q.lastError().text() + QStringLiteral(" [") + sql + u']';
        return false;
    };
    for (const TableDef& t : tables) {
        const QStringList have = tableColumns(db, t.name);
        // An empty list takes the create path; IF NOT EXISTS keeps that harmless when the table
        // exists but its columns could not be read.
        if (have.isEmpty()) {
            QStringList defs;
            for (const auto& c : t.columns) defs << quoteIdentifier(c.name) + u' ' + c.type;
            if (!run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                         .arg(quoteIdentifier(t.name), defs.join(QStringLiteral(", ")))))
                return false;
        } else {
            for (const auto& c : t.columns) {
                // SQLite compares column names without case, so a column differing only in case
                // already counts as present; adding it would fail as a duplicate.
                if (have.contains(c.name, Qt::CaseInsensitive)) continue;
                QString type = c.type;
                // ALTER TABLE ADD COLUMN cannot add a key, so the key clause is cut out. The
                // longer form goes first, since cutting "PRIMARY KEY" first would leave
                // "AUTOINCREMENT" behind. For example, "INTEGER PRIMARY KEY AUTOINCREMENT" becomes
                // "INTEGER ". DEFAULT clauses stay, and they fill the new column on existing rows.
                type.replace(QLatin1String("PRIMARY KEY AUTOINCREMENT"), QString());
                type.replace(QLatin1String("PRIMARY KEY"), QString());
                if (!run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                             .arg(quoteIdentifier(t.name), quoteIdentifier(c.name), type)))
                    return false;
            }
        }
        // The index statements above all use IF NOT EXISTS, so rerunning them on every pass
        // changes nothing already there.
        for (const QString& ix : t.indexes)
            if (!run(ix)) return false;
    }
    return true;
}

int schemaStamp(const std::vector<TableDef>& tables) {
    // Each name, type and index statement is hashed in order with separators, so renaming,
    // retyping, reordering or adding anything gives a different stamp.
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const TableDef& t : tables) {
        h.addData(t.name.toUtf8() + '\n');
        for (const ColumnDef& c : t.columns) h.addData(c.name.toUtf8() + ' ' + c.type.toUtf8() + '\n');
        for (const QString& ix : t.indexes) h.addData(ix.toUtf8() + '\n');
    }
    // The stamp is the first four digest bytes read big-endian with the top bit cleared: bytes 9a
    // 01 02 03 would give 0x1a010203.
    const QByteArray d = h.result();
    // Positive and never 0, the value of a database nobody stamped.
    const int stamp = int((quint32(uchar(d[0])) << 24 | quint32(uchar(d[1])) << 16 | quint32(uchar(d[2])) << 8 |
                           quint32(uchar(d[3]))) &
                          0x7fffffff);
    return stamp == 0 ? 1 : stamp;
}

bool schemaIsCurrent(QSqlDatabase db, const std::vector<TableDef>& tables) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() && q.value(0).toInt() == schemaStamp(tables);
}

bool ensureSchemaCurrent(QSqlDatabase db, const std::vector<TableDef>& tables, QString* error) {
    if (schemaIsCurrent(db, tables)) return true;
    const int stamp = schemaStamp(tables);
    // The stamp is written only after ensureSchema() succeeds, so a database left half updated
    // keeps its old stamp and is checked again next time.
    if (!ensureSchema(db, tables, error)) return false;
    QSqlQuery q(db);
    // Only a hint for the next start: a failure to stamp costs time, not data.
    q.exec(QStringLiteral("PRAGMA user_version = %1").arg(stamp));
    return true;
}

}  // namespace store
