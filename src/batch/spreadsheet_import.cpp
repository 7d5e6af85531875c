/*
 * Imports receivers from a spreadsheet into the address book or the batch print list. openFile and
 * chooseSheet pick a sheet and a title row, then bind each import target to a sheet column through
 * synonym lists kept in MatchColumn; the bindings can be changed by hand before run. run streams
 * the sheet through a read-ahead that turns each row into UTF-8 target values on the reading
 * thread. The calling thread checks repeats, inserts rows one at a time or sixteen at a time,
 * commits about once a second and writes an INI log. ImportResult and the log tell what was
 * stored, skipped or refused, and why the run ended.
 */
#include "batch/spreadsheet_import.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <string>
#include <string_view>
#include <utility>

#include "batch/receiver_list.h"
#include "platform/file_target.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/sheet_read_ahead.h"
#include "platform/spreadsheet_reader.h"
#include "store/bulk_statement.h"
#include "store/sql.h"

namespace batch {

namespace {

// Titles right of this column are never offered.
constexpr int kMaxTitleColumns = 61;
// Rows searched for the title row when the first one is not it.
constexpr int kTitleSearchRows = 10;

// Plain double quotes; here used only for column names from importTargets() and for this program's
// own columns.
QString q(const QString& identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

// The length of the white space (as QChar::isSpace() has it) that a UTF-8
// text starts with, or ends with.
size_t leadingSpace(std::string_view s) {
    // Counts ASCII blanks (space, and tab through carriage return) and the listed two- and
    // three-byte Unicode spaces; the first other character ends the count. For example,
    // "\xE3\x80\x80ab", which is U+3000 followed by ab, gives 3.
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            ++i;
        } else if (c == 0xC2 && i + 1 < s.size() && (s[i + 1] == '\x85' || s[i + 1] == '\xA0')) {
            i += 2;  // U+0085, U+00A0
        } else if (i + 2 < s.size() && c >= 0xE1 && c <= 0xE3) {
            const std::string_view t = s.substr(i, 3);
            const auto b = static_cast<unsigned char>(t[2]);
            // U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000
            const bool space = t == "\xE1\x9A\x80" || (t.substr(0, 2) == "\xE2\x80" && (b <= 0x8A || b == 0xA8 || b == 0xA9 || b == 0xAF)) ||
                               t == "\xE2\x81\x9F" || t == "\xE3\x80\x80";
            if (!space) break;
            i += 3;
        } else {
            break;
        }
    }
    return i;
}
// Walks back one character at a time. ASCII is tested directly; any other character is cut out
// whole and handed to leadingSpace, which must consume all of it for the character to count as
// space.
size_t trailingSpace(std::string_view s) {
    size_t n = 0;
    for (;;) {
        const std::string_view rest = s.substr(0, s.size() - n);
        if (rest.empty()) return n;
        const auto c = static_cast<unsigned char>(rest.back());
        if (c < 0x80) {
            if (c != ' ' && (c < '\t' || c > '\r')) return n;
            ++n;
            continue;
        }
        // The last character starts at its lead byte, at most three back.
        size_t len = 1;
        while (len < 3 && len < rest.size() && (static_cast<unsigned char>(rest[rest.size() - len]) & 0xC0) == 0x80) ++len;
        // len is capped at three, so a four-byte character yields a slice that starts on a
        // continuation byte. leadingSpace never counts that as space, so trimming stops there.
        const std::string_view last = rest.substr(rest.size() - len);
        if (leadingSpace(last) != last.size()) return n;
        n += len;
    }
}
// The result views the same bytes as s; nothing is copied, so it is valid only while s's buffer
// lives.
std::string_view trimmedUtf8(std::string_view s) {
    s.remove_prefix(leadingSpace(s));
    s.remove_suffix(trailingSpace(s));
    return s;
}

// These two targets have no box, so importTargetIndex finds them by these item names.
const QString kMember = QStringLiteral("会员ID");
const QString kOrder = QStringLiteral("订单号");

}  // namespace

// One entry per import target. The order is fixed, and its indexes serve as target numbers
// everywhere: bindings_, the synonym lists and Row's values. An empty book or list column means
// the target is not stored in that scene: 订单号 and 会员ID are never stored themselves but feed the
// remark and the name. 批打分组 appears twice, once per scene, with different boxes and columns.
const std::vector<ImportTarget>& importTargets() {
    using T = ImportTarget;
    static const std::vector<ImportTarget> targets = {
        {"单位全称", "cbName", "*单位全称->", T::Both, "全称", "全称"},
        {"联系人", "cbContactor", "*联系人->", T::Both, "联系人", "联系人"},
        {"电话", "cbPhone", "*联系电话->", T::Both, "电话", "电话"},
        {"手机", "cbHandset", "手机->", T::Both, "手机", "手机"},
        {"省", "cbProvince", "省->", T::Both, "省", "省"},
        {"市", "cbCity", "市/县->", T::Both, "市", "市"},
        {"镇区", "cbTown", "镇/区->", T::Both, "镇区", "镇区"},
        {"地址", "cbAddress", "*详细地址->", T::Both, "地址", "地址"},
        {"邮编", "cbZipCode", "邮政编码->", T::Both, "邮编", "邮编"},
        {"国家", "cbCountry", "国家->", T::Both, "国家", "国家"},
        {"开户银行", "cbBank", "开户银行->", T::Both, "开户银行", ""},
        {"银行账号", "cbBankAccount", "银行账号->", T::Both, "开户行账号", ""},
        {"备注", "cbRemark", "备注->", T::Both, "扩展信息", "备注"},
        {"批打分组", "cbGroup", "地址薄分组->", T::Book, "分组", ""},
        {"单位类型", "cbACCType", "单位类型->", T::Book, "单位类型", ""},
        {"助记码", "cbInputCode", "输入助记码->", T::Book, "助记码", ""},
        {"批打分组", "cbListName", "批打分组->", T::List, "", "批打分组"},
        {"物品内容", "cbWPNR", "物品内容->", T::List, "", "内件说明"},
        {"目的站", "cbDestSite", "目的站->", T::List, "", "目的站"},
        {"件数", "cbAmount", "件数->", T::List, "", "件数"},
        {"重量", "cbWeight", "重量->", T::List, "", "重量"},
        {"费用", "cbMoney", "总费用->", T::List, "", "费用"},
        {"保价费", "cbBaoJiaFee", "保价费->", T::List, "", "保价费"},
        {"保价金额", "cbBaoJiaJE", "保价金额->", T::List, "", "保价金额"},
        {"加急费", "cbJiaJiFee", "加急费->", T::List, "", "加急费"},
        {"运费", "cbYunFee", "运费->", T::List, "", "运费"},
        {"送货费", "cbSongHFee", "送货费->", T::List, "", "送货费"},
        {"体积", "cbTiJi", "体积->", T::List, "", "体积"},
        {"包装费", "cbBaoZFee", "包装费->", T::List, "", "包装费"},
        {"代收金额", "cbDaisJE", "代收金额->", T::List, "", "代收金额"},
        {"手续费", "cbShouxFee", "手续费->", T::List, "", "手续费"},
        {"其他费", "cbQiTaFee", "其他费->", T::List, "", "其他费"},
        {"自定义3", "cbDef3", "自定义3->", T::List, "", "自定义3"},
        {"自定义4", "cbDef4", "自定义4->", T::List, "", "自定义4"},
        {"自定义5", "cbDef5", "自定义5->", T::List, "", "自定义5"},
        {"金额大写1", "cbJEDX1", "金额大写1->", T::List, "", "金额大写1"},
        {"订单号", "", "", T::List, "", ""},
        {"会员ID", "", "", T::List, "", ""},
    };
    return targets;
}

// A target with a box is found only by its box, and one without a box only by its item. So
// "cbName" gives 0 and "订单号" gives its own index, while "单位全称" gives -1 because that target has a
// box.
int importTargetIndex(const QString& boxOrItem) {
    const auto& t = importTargets();
    for (int i = 0; i < int(t.size()); ++i)
        if ((!t[i].box.isEmpty() && t[i].box == boxOrItem) || (t[i].box.isEmpty() && t[i].item == boxOrItem))
            return i;
    return -1;
}

namespace {
// Computed once, during static initialisation of this file; -1 would mean the target is missing
// from the table.
const int kName = importTargetIndex(QStringLiteral("cbName"));
const int kContact = importTargetIndex(QStringLiteral("cbContactor"));
const int kPhone = importTargetIndex(QStringLiteral("cbPhone"));
const int kAddress = importTargetIndex(QStringLiteral("cbAddress"));
const int kUnitType = importTargetIndex(QStringLiteral("cbACCType"));
const int kOrderTarget = importTargetIndex(kOrder);
const int kMemberTarget = importTargetIndex(kMember);

// Only a to z are changed, so full-width letters and other scripts compare as written.
QString upperAscii(QString s) {
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return s;
}
}  // namespace

// Synonyms are split on ASCII commas only. A piece with "*" is a title fragment: in the Exact pass
// it must equal the whole title, in the other passes the title need only contain it. A piece
// without "*" must equal the whole title ignoring ASCII case, and is skipped in the Contained
// pass. Example: synonyms "电话,*电话*" and title 联系电话 give no Exact match, but "*电话*" matches in the
// Contained pass.
bool matchColumnOK(const QString& title, const QString& synonyms, SynonymPieces pieces) {
    const QString upperTitle = upperAscii(title);
    for (QString piece : synonyms.split(u',')) {
        piece = piece.trimmed();
        if (piece.isEmpty()) continue;
        if (piece.contains(u'*')) {
            piece.remove(u'*');
            if (piece.isEmpty()) continue;
            // "*电话*" names a title 电话 exactly: that column is 电话's
            // before 联系电话 further right.
            if (pieces == SynonymPieces::Exact ? title == piece : title.contains(piece)) return true;
        } else if (pieces != SynonymPieces::Contained && upperAscii(piece) == upperTitle) {
            return true;
        }
    }
    return false;
}

// A row fails when any cell is longer than 24 characters, holds three digits in a row, or looks
// like an address; a row of blank cells fails too. So "自定义3" passes, while a cell holding a phone
// number or 广东省广州市 fails.
bool readsAsTitles(const QStringList& cells) {
    // Longest title seen in shop exports: "收货人手机号/提货人手机号".
    constexpr int kLongestTitle = 24;
    // Phone, order and postal numbers; titles carry one digit at most ("自定义3").
    static const QRegularExpression digits(QStringLiteral("\\d{3}"));
    // A division followed by a smaller one or a street: "广东省广州市", "天河区体育西路".
    static const QRegularExpression address(QStringLiteral("[省市区县镇].{2,}[市区县镇乡村路街道巷号]"));
    bool any = false;
    for (const QString& cell : cells) {
        const QString t = cell.trimmed();
        if (t.isEmpty()) continue;
        any = true;
        if (t.size() > kLongestTitle || digits.match(t).hasMatch() || address.match(t).hasMatch()) return false;
    }
    return any;
}

// The first saved row for the item wins: lowest Id, item compared without case. When there is no
// row, the query fails, or the saved text is blank, the item name itself is returned, so the
// target still matches a title equal to its name.
QString loadConstColumnPair(QSqlDatabase db, const QString& item) {
    QSqlQuery query(db);
    if (store::runBound(query,
                        QStringLiteral("SELECT SourceName FROM MatchColumn WHERE ItemName = ? COLLATE NOCASE "
                                       "AND MatchType = ? ORDER BY Id LIMIT 1"),
                        {item, kReceiverImport}) &&
        query.next()) {
        const QString v = query.value(0).toString();
        if (!v.trimmed().isEmpty()) return v;
    }
    return item;
}

// Drops apostrophes and question marks and turns full-width commas into ASCII ones. The two ",,"
// passes then shrink any run of up to four commas to one.
QString normalizeSynonyms(const QString& text) {
    QString s = text.trimmed();
    s.remove(u'\'');
    s.remove(u'?');
    s.replace(QStringLiteral("，"), QStringLiteral(","));
    s.replace(QStringLiteral(",,"), QStringLiteral(","));
    s.replace(QStringLiteral(",,"), QStringLiteral(","));
    return s.trimmed();
}

// A failed query returns an empty list, the same as having no rows.
QList<MatchColumnRow> loadMatchColumnRows(QSqlDatabase db) {
    QList<MatchColumnRow> rows;
    QSqlQuery query(db);
    if (!store::runBound(query,
                         QStringLiteral("SELECT Id, ItemName, SourceName, ShowOrd FROM MatchColumn WHERE MatchType = ?"),
                         {kReceiverImport}))
        return rows;
    while (query.next())
        rows.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toInt()});
    return rows;
}

// An id above 0 updates that row, whose MatchType stays. Otherwise a new kReceiverImport row is
// inserted and its ID written back into row, so saving the same object again updates it rather
// than inserting a second row.
bool saveMatchColumnRow(QSqlDatabase db, MatchColumnRow& row, QString* error) {
    QSqlQuery query(db);
    const bool ok =
        row.id > 0
            ? store::runBound(query,
                              QStringLiteral("UPDATE MatchColumn SET ItemName = ?, SourceName = ?, ShowOrd = ? WHERE Id = ?"),
                              {row.item, row.sources, row.order, row.id})
            : store::runBound(query,
                              QStringLiteral("INSERT INTO MatchColumn(MatchType, ItemName, SourceName, ShowOrd) "
                                             "VALUES(?, ?, ?, ?)"),
                              {kReceiverImport, row.item, row.sources, row.order});
    if (!ok) {
        if (error) *error = query.lastError().text();
        return false;
    }
    if (row.id <= 0) row.id = query.lastInsertId().toLongLong();
    return true;
}

bool deleteMatchColumnRow(QSqlDatabase db, qint64 id, QString* error) {
    QSqlQuery query(db);
    if (!store::runBound(query, QStringLiteral("DELETE FROM MatchColumn WHERE Id = ?"), {id})) {
        if (error) *error = query.lastError().text();
        return false;
    }
    return true;
}

// Every target starts unbound (-1); a binding holds a 1-based sheet column number.
SpreadsheetImport::SpreadsheetImport(QSqlDatabase db, ImportScene scene)
    : db_(db), scene_(scene), bindings_(importTargets().size(), -1) {}

SpreadsheetImport::~SpreadsheetImport() = default;

void SpreadsheetImport::setScene(ImportScene s) { scene_ = s; }

// A target belongs to the scene when its scenes bits include the scene's bit.
bool SpreadsheetImport::inScene(const ImportTarget& t) const {
    return t.scenes & (scene_ == ImportScene::AddressBook ? ImportTarget::Book : ImportTarget::List);
}

// Empty until a file has been opened.
QStringList SpreadsheetImport::sheetNames() const { return reader_ ? reader_->sheetNames() : QStringList(); }

// Columns are 1-based and blank titles are left out, so {"姓名", "", "电话"} gives entries 1 and 3.
// Cells past column 61 are never offered.
QList<ColumnEntry> SpreadsheetImport::titlesOf(const QStringList& cells) const {
    QList<ColumnEntry> out;
    for (int c = 0; c < cells.size() && c < kMaxTitleColumns; ++c) {
        const QString t = cells[c].trimmed();
        if (!t.isEmpty()) out.append({c + 1, t});
    }
    return out;
}

// The lists are index-aligned with importTargets(); each call queries MatchColumn once per target.
QStringList SpreadsheetImport::synonymLists() const {
    QStringList lists;
    for (const ImportTarget& t : importTargets()) lists << loadConstColumnPair(db_, t.item);
    return lists;
}

// Makes two passes over all columns, exact pieces before contained ones. Within a pass, columns go
// left to right, and each goes to the first target in table order that is in the scene, still
// unbound, and matches. A column goes to at most one target and a target gets at most one column.
// Example: if 手机's synonyms hold 移动电话, the Exact pass binds that column to 手机, and the Contained
// pass, where 电话's "*电话*" would also match, no longer sees it.
std::vector<int> SpreadsheetImport::matchTitles(const QList<ColumnEntry>& cols, const QStringList& synonyms) const {
    const auto& targets = importTargets();
    std::vector<int> bound(targets.size(), -1);
    std::vector<bool> taken(size_t(cols.size()), false);
    // Exact names first, over all columns and targets: "移动电话" is 手机's
    // own name and must not go to 电话 for containing "电话".
    for (const SynonymPieces pieces : {SynonymPieces::Exact, SynonymPieces::Contained}) {
        for (int c = 0; c < cols.size(); ++c) {
            if (taken[size_t(c)]) continue;
            for (int i = 0; i < int(targets.size()); ++i) {
                if (!inScene(targets[i]) || bound[i] >= 0) continue;
                if (matchColumnOK(cols[c].title, synonyms[i], pieces)) {
                    bound[i] = cols[c].column;
                    taken[size_t(c)] = true;
                    break;
                }
            }
        }
    }
    return bound;
}

int SpreadsheetImport::countMatches(const QStringList& titles) const {
    const std::vector<int> b = matchTitles(titlesOf(titles), synonymLists());
    return int(std::count_if(b.begin(), b.end(), [](int c) { return c >= 0; }));
}

bool SpreadsheetImport::openFile(const QString& path, QString* error) {
    // Everything from the previous file is dropped first, so a failed open leaves no reader,
    // columns or bindings.
    reader_.reset();
    columns_.clear();
    clearBindings();
    path_ = QFileInfo(path).absoluteFilePath();
    reader_ = platform::SpreadsheetReader::open(path, error);
    if (!reader_) return false;
    reader_->setMaxColumns(kMaxTitleColumns);
    // The first sheet is read first; the others are tried only when its titles match nothing and
    // the file has more sheets.
    if (!chooseSheet(0, error)) return false;
    const QStringList synonyms = synonymLists();
    auto score = [&] {
        const std::vector<int> b = matchTitles(columns_, synonyms);
        return int(std::count_if(b.begin(), b.end(), [](int c) { return c >= 0; }));
    };
    if (score() > 0 || reader_->sheetNames().size() < 2) return true;
    // Shops often keep the data on a later sheet, after a cover or notes.
    int best = 0, bestScore = 0;
    // Each later sheet is scored the same way. Its read errors are ignored, a tie keeps the
    // earlier sheet, and when no sheet scores above 0 the first sheet is chosen again.
    for (int s = 1; s < reader_->sheetNames().size(); ++s) {
        QString ignored;
        if (!chooseSheet(s, &ignored)) continue;
        if (const int sc = score(); sc > bestScore) {
            best = s;
            bestScore = sc;
        }
    }
    // The reader was left on the last sheet tried, so the best sheet is selected again; this also
    // resets columns_ and the bindings for it.
    return chooseSheet(best, error);
}

// Columns and bindings are reset before anything can fail, so a failed choice leaves nothing
// bound.
bool SpreadsheetImport::chooseSheet(int index, QString* error) {
    columns_.clear();
    clearBindings();
    if (!reader_) return false;
    if (!reader_->selectSheet(index)) {
        if (error) *error = reader_->error();
        return false;
    }
    sheet_ = index;
    // The first row holds the titles, unless a later one (under a merged
    // caption) reads as titles and matches more targets. Data rows are no
    // candidates: "到了打电话" contains 电话 and "广东省…" 省.
    QList<platform::SheetRow> rows;
    platform::SheetRow row;
    // Rows come as the reader delivers them, without the rows it passes over, so at most ten rows
    // numbered 1 to 10 are gathered.
    while (rows.size() < kTitleSearchRows && reader_->nextRow(&row)) {
        if (row.number > kTitleSearchRows) break;
        rows.append(row);
    }
    if (reader_->failed()) {
        if (error) *error = reader_->error();
        return false;
    }
    // The first delivered row is the default title row; with no rows in that range the title row
    // is 1 and there are no titles.
    titleRow_ = rows.isEmpty() ? 1 : rows.first().number;
    QStringList titles = rows.isEmpty() ? QStringList() : rows.first().cells;
    // Later rows compete only when the first delivered row is sheet row 1, and only if they read
    // as titles and match strictly more targets. With a caption in row 1 matching nothing and
    // titles in row 3 matching five, row 3 becomes the title row.
    if (!rows.isEmpty() && rows.first().number == 1) {
        int best = countMatches(titles);
        for (int i = 1; i < rows.size(); ++i) {
            if (!readsAsTitles(rows[i].cells)) continue;
            if (const int n = countMatches(rows[i].cells); n > best) {
                best = n;
                titleRow_ = rows[i].number;
                titles = rows[i].cells;
            }
        }
    }
    // autoMatch runs against the chosen titles, so choosing a sheet discards any bindings made by
    // hand.
    columns_ = titlesOf(titles);
    autoMatch();
    return true;
}

// Compares the trimmed text with each entry's text(); -1 when no entry has it.
int SpreadsheetImport::columnOfEntry(const QString& text) const {
    const QString t = text.trimmed();
    for (const ColumnEntry& e : columns_)
        if (e.text() == t) return e.column;
    return -1;
}

QString SpreadsheetImport::entryOfColumn(int column) const {
    for (const ColumnEntry& e : columns_)
        if (e.column == column) return e.text();
    return QString();
}

void SpreadsheetImport::clearBindings() { std::fill(bindings_.begin(), bindings_.end(), -1); }

void SpreadsheetImport::autoMatch() {
    bindings_ = matchTitles(columns_, synonymLists());
    // The unit type is never bound automatically, even when a title matches it.
    if (kUnitType >= 0) bindings_[kUnitType] = -1;  // chosen by hand
}

// A sheet row made ready to store on the reading thread: the value of
// every target, UTF-8 one after another, so that the storing thread binds
// them as they are.
struct SpreadsheetImport::Row {
    // Sheet row number, 1-based like titleRow_.
    int number = 0;
    std::string text;
    // ends[i] is the byte offset where target i's value ends in text. Values 张三, empty and 138
    // give text 张三138 and ends {6, 6, 9}.
    std::vector<quint32> ends;  // by target
    // The view points into text's own bytes and is valid only until text changes. Target 0 starts
    // at offset 0; every other target starts where the one before it ends.
    std::string_view value(int target) const {
        const quint32 from = target == 0 ? 0 : ends[size_t(target) - 1];
        return std::string_view(text).substr(from, ends[size_t(target)] - from);
    }
    bool isEmpty(int target) const { return value(target).empty(); }
    QString operator[](int target) const {
        const std::string_view v = value(target);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
};

ImportResult SpreadsheetImport::run(platform::MessageSink& sink, const QString& logPath, const Tick& tick,
                                    const std::function<bool()>& stopRequested) {
    ImportResult result;
    if (!reader_) return result;
    platform::IniFile log(logPath);
    log.beginBatch();
    // Once a file is open, every run starts by emptying these three log sections, before any check
    // that may end the run.
    for (const char* s : {"LOG", "ERR", "INFO"}) log.eraseSection(QString::fromLatin1(s));
    log.endBatch();

    const ImportOptions& o = options_;
    // Declining leaves ran false and stores nothing.
    if (!o.byName && !o.byContact && !o.byPhone &&
        !sink.askYesNo(QStringLiteral("你未选择任何重复判断依据。这样将可能会插入重复记录。确认允许重复吗？"),
                       QStringLiteral("重复匹配确认")))
        return result;
    // At least one of name, contact and address must be bound.
    if (bindings_[kName] < 0 && bindings_[kContact] < 0 && bindings_[kAddress] < 0) {
        sink.inform(QStringLiteral("收、发件单位名称、联系人、地址不能同时为空，请选择有效的Excel数据文件并匹配项目！"),
                    QStringLiteral("提示"));
        return result;
    }
    // chooseSheet has already read up to ten rows of this sheet, so the sheet is selected again
    // before the read-ahead streams it.
    if (!reader_->selectSheet(sheet_)) {
        result.readError = reader_->error();
        sink.error(QStringLiteral("意外导入错误,E=") + result.readError);
        return result;
    }
    result.ran = true;
    // The declared count is logged only when it exceeds the title row; the Total written at the
    // end replaces it with the rows actually read.
    const int declared = reader_->declaredRows();
    log.beginBatch();
    log.writeString(QStringLiteral("INFO"), QStringLiteral("File"), QStringLiteral("数据文件来源:") + path_);
    if (declared > titleRow_)
        log.writeString(QStringLiteral("INFO"), QStringLiteral("Total"),
                        QStringLiteral("本次任务数据共有：%1行").arg(declared - titleRow_));
    log.endBatch();

    const bool book = scene_ == ImportScene::AddressBook;
    const auto& targets = importTargets();
    // Set only when the member target is bound; prepare puts it before the name.
    const QString memberPrefix = bindings_[kMemberTarget] >= 0 ? QStringLiteral(" 会员ID:") : QString();

    // The inserts are prepared once for the whole run, into the address book
    // or the batch list: the columns of the targets, then in the address
    // book 排序, in the list the entry time and the printed state.
    std::unique_ptr<ReceiverList> list;
    std::vector<int> storedTargets;
    QStringList columns;
    // storedTargets and columns are built together, so the n-th stored target binds to the n-th
    // column.
    for (int i = 0; i < int(targets.size()); ++i) {
        if (!inScene(targets[i])) continue;
        const QString& col = book ? targets[i].bookColumn : targets[i].listColumn;
        if (col.isEmpty()) continue;
        storedTargets.push_back(i);
        columns << q(col);
    }
    if (book) {
        columns << q(QStringLiteral("排序"));
    } else {
        // Constructing ReceiverList adds the entry-time and printed columns; its ok() is checked
        // below before anything is inserted.
        list = std::make_unique<ReceiverList>(db_);  // adds its own columns when missing
        columns << q(kEntryTimeColumn) << q(kPrintedColumn);
    }
    const int perRow = int(columns.size());
    // With three columns and rows 2, the values part is (?,?,?),(?,?,?).
    auto insertSql = [&](int rows) {
        const QString one = u'(' + QStringList(perRow, QStringLiteral("?")).join(u',') + u')';
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(book ? QStringLiteral("CKPersonalInfoTable") : QStringLiteral("ReceiverList"), columns.join(u','),
                 QStringList(rows, one).join(u','));
    };
    store::BulkStatement insert;
    // Either failure ends the run before any transaction begins, with ran already true.
    if ((list && !list->ok()) || !insert.prepare(db_, insertSql(1))) {
        result.readError = list && !list->ok() ? list->lastError() : insert.lastError();
        sink.error(QStringLiteral("意外导入错误,E=") + result.readError);
        return result;
    }
    // One entry time serves every row of the run.
    const QString entered = QDateTime::currentDateTime().toString(kEntryTimeFormat);
    // The repeat query over the ticked criteria, values bound. The phone
    // criterion takes the row's telephone, else its mobile, and finds it in
    // either column: shops export only mobiles, address books hold both.
    QStringList where;
    if (o.byName) where << QStringLiteral("\"全称\" = ?");
    if (o.byContact) where << QStringLiteral("\"联系人\" = ?");
    if (o.byPhone) where << QStringLiteral("(\"电话\" = ? OR \"手机\" = ?)");
    // Repeats are checked only when judging is on and at least one criterion is ticked.
    const bool checkRepeats = o.judgeRepeated && !where.isEmpty();
    store::BulkStatement repeat;
    if (checkRepeats) {
        const QString table = book ? QStringLiteral("CKPersonalInfoTable") : QStringLiteral("ReceiverList");
        // Private customers leave 全称 empty, so an index on it alone makes
        // every check read the whole table; this one finds a repeat at once.
        // Made here so that databases of any age get it; a failure only costs speed.
        QSqlQuery(db_).exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_repeat ON %1(\"联系人\", \"电话\", \"全称\")")
                                .arg(table));
        // The placeholders follow the order they are bound in below: name, then contact, then the
        // phone value twice.
        repeat.prepare(db_, QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(table, where.join(QStringLiteral(" AND "))));
    }

    // Log keys name sheet rows, so row 12 gives N12.
    auto key = [](int r) { return QStringLiteral("N%1").arg(r); };
    const QString invalidRow = QStringLiteral("无效行，联系人、电话、全称均为空！");

    // Rows count as stored once their transaction is committed: on a full
    // disk the commit fails and takes the rows since the last one with it.
    QElapsedTimer sinceTick, sinceCommit;
    sinceTick.start();
    sinceCommit.start();
    // Counts rows inserted since the last successful commit; only a commit moves them into
    // result.stored.
    int pending = 0;
    db_.transaction();
    log.beginBatch();
    // Commits the open transaction and closes the log batch. On failure it rolls back, records the
    // error and returns false, and the pending rows are lost. With goOn a new transaction and a
    // new log batch begin, so the two stay paired.
    auto commit = [&](bool goOn) {
        const bool ok = db_.commit();
        log.endBatch();
        if (!ok) {
            result.writeError = db_.lastError().text();
            db_.rollback();
            return false;
        }
        result.stored += pending;
        pending = 0;
        if (goOn) {
            db_.transaction();
            log.beginBatch();
        }
        sinceCommit.restart();
        return true;
    };

    const int handset = importTargetIndex(QStringLiteral("cbHandset"));
    const int remark = importTargetIndex(QStringLiteral("cbRemark"));
    // Runs on the reading thread: the stored values of a row, from the
    // cells and the options, which stay as they are during the run. Most
    // values are the trimmed cell as the sheet holds it; the rules above
    // make a few (member prefix, apostrophe, remark, unit type).
    std::vector<std::string_view> views(targets.size());
    // Working buffers reused for every row. views[i] holds target i's value and points either into
    // the sheet row or into made[i] when a rule built a new text. Each call sets every view before
    // using it and copies them all into out->text at its end.
    std::vector<std::string> made(targets.size());
    // True when the name and the member ID share one column; the name then gets the member prefix.
    const bool memberName = bindings_[kName] >= 0 && bindings_[kName] == bindings_[kMemberTarget];
    const QString fixedUnit = o.unitType.trimmed().isEmpty() ? QStringLiteral("往来单位") : o.unitType.trimmed();
    auto prepare = [&](const platform::SheetRowUtf8& in, Row* out) {
        out->number = in.number;
        out->ends.assign(targets.size(), 0);
        out->text.clear();
        // Rows at or above the title row keep empty values; the loop skips them.
        if (in.number <= titleRow_) return;
        // Bindings are 1-based and cells are 0-based; an unbound target gives an empty value.
        auto cellView = [&](int target) {
            const int c = bindings_[target];
            return c < 1 ? std::string_view() : trimmedUtf8(in.cell(c - 1));
        };
        auto text = [](std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); };
        auto make = [&](int target, std::string value) {
            made[size_t(target)] = std::move(value);
            views[size_t(target)] = made[size_t(target)];
        };
        for (int i = 0; i < int(targets.size()); ++i) views[size_t(i)] = inScene(targets[i]) ? cellView(i) : std::string_view();
        // A member cell A12 bound as the name becomes 会员ID:A12; trimming removes the prefix's
        // leading blank.
        if (memberName && !views[size_t(kName)].empty())
            make(kName, (memberPrefix + text(views[size_t(kName)])).trimmed().toStdString());
        // Only the first apostrophe is removed, so '13800 becomes 13800.
        for (const int t : {kPhone, handset}) {
            if (const size_t quote = views[size_t(t)].find('\''); quote != std::string_view::npos)
                make(t, std::string(views[size_t(t)]).erase(quote, 1));
        }
        if (!book) {
            const std::string_view order = cellView(kOrderTarget), member = cellView(kMemberTarget);
            const bool withOrder = o.orderIdOn && !order.empty(), withMember = o.memberIdOn && !member.empty();
            if (withOrder || withMember) {
                QString value = text(views[size_t(remark)]);
                // Remark 易碎, order 123 and member M9 give "易碎 订单号:123;会员ID:M9". With no remark and
                // only the order, the result is "订单号:123;".
                if (withOrder) value = (value + QStringLiteral(" 订单号:") + text(order) + u';').trimmed();
                if (withMember) value = (value + QStringLiteral("会员ID:") + text(member)).trimmed();
                make(remark, value.toStdString());
            }
        } else if (o.unitTypeFixed) {
            make(kUnitType, fixedUnit.toStdString());
        } else {
            make(kUnitType, cellView(kUnitType) == "我方单位" ? "我方单位" : "往来单位");
        }
        // All targets go in, stored or not, so Row's target indexes match importTargets().
        for (size_t i = 0; i < views.size(); ++i) {
            out->text.append(views[i]);
            out->ends[i] = quint32(out->text.size());
        }
    };
    // Converted once, so every row binds the same bytes.
    const std::string enteredUtf8 = entered.toStdString();

    // Empty cells go in as empty texts, never NULL, as the windows store an
    // empty box.
    auto bind = [&](store::BulkStatement& statement, int at, const Row& r) {
        // at is this row's first placeholder: 0 for a single insert, j times perRow for the j-th
        // row of a batch.
        for (const int t : storedTargets) statement.bindUtf8(at++, r.value(t));
        // The address book's 排序 is always 0; the list gets the run's entry time and printed state
        // 0.
        if (book) {
            statement.bindInt(at, 0);
        } else {
            statement.bindUtf8(at, enteredUtf8);
            statement.bindInt(at + 1, 0);
        }
    };
    // A row the table refuses fails alone; a database that can write no
    // more (disk full) ends the run: false.
    auto storeOne = [&](const Row& r) {
        bind(insert, 0, r);
        if (insert.exec()) {
            ++pending;
            return true;
        }
        // A refused row counts as failed, not as skipped, and is logged under ERR with its name,
        // contact and phone.
        ++result.failed;
        log.writeString(QStringLiteral("ERR"), key(r.number),
                        QStringLiteral("错误，单位：%1,联系人：%2,电话：%3").arg(r[kName], r[kContact], r[kPhone]));
        const QString why = insert.lastError();
        // Committing at once keeps the rows inserted before this one. The run ends only when that
        // commit also fails, with the insert's error as the cause.
        if (commit(true)) return true;
        result.writeError = why;
        return false;
    };
    // Without a repeat check no row needs to see the one before it in the
    // table, and one statement stores kBatch of them: a statement per row
    // costs SQLite about half as much again as storing the row.
    constexpr int kBatch = 16;
    store::BulkStatement batchInsert;
    // When the 16-row statement is not used, for example because it could not be prepared, rows
    // are stored one at a time.
    const bool batched = !checkRepeats && batchInsert.prepare(db_, insertSql(kBatch));
    // Held rows are swapped in and out, so their buffers are reused.
    std::vector<Row> held(batched ? kBatch : 0);
    int heldCount = 0;
    auto flush = [&] {
        const int n = std::exchange(heldCount, 0);
        // Only a full batch uses the 16-row statement. Fewer held rows, at the end of the sheet or
        // before a timed commit, go through storeOne one at a time.
        if (n == kBatch) {
            for (int j = 0; j < n; ++j) bind(batchInsert, j * perRow, held[size_t(j)]);
            if (batchInsert.exec()) {
                pending += n;
                return true;
            }
            // One by one, to find the row the table refused.
            const QString why = batchInsert.lastError();
            // The rows pending before the batch are committed first; then each held row is retried
            // alone, so only the rows the table refuses count as failed.
            if (!commit(true)) {
                result.writeError = why;
                return false;
            }
        }
        for (int j = 0; j < n; ++j)
            if (!storeOne(held[size_t(j)])) return false;
        return true;
    };
    // Stores the held rows and then commits; false if either step fails.
    auto save = [&](bool goOn) { return flush() && commit(goOn); };
    // The sheet row that should come next, used to count rows the reader never delivered.
    int expected = titleRow_ + 1;  // the next sheet row
    bool writeFailed = false;
    Row row;
    auto rows = std::make_unique<platform::SheetReadAhead<Row>>(*reader_, prepare);
    while (rows->nextRow(&row)) {
        if (row.number <= titleRow_) continue;
        // With titles in row 1 and rows 2 and then 5 delivered, rows 3 and 4 count as data rows,
        // are skipped, and are logged as invalid. Missing rows beyond maxRows are not counted.
        const int r = row.number;
        // The reader passes over rows without a cell; the sheet has them all the same.
        for (; expected < r && expected <= o.maxRows; ++expected) {
            ++result.dataRows;
            ++result.skipped;
            result.lastRow = expected;
            log.writeString(QStringLiteral("LOG"), key(expected), invalidRow);
        }
        expected = r + 1;
        // The first row past maxRows ends the run with limitHit set, without being counted.
        if (r > o.maxRows) {
            result.limitHit = true;
            sink.inform(QStringLiteral("导入中止，一次最大行数为%1").arg(o.maxRows));
            break;
        }
        ++result.dataRows;
        result.lastRow = r;
        // Used only by the repeat check: the telephone when the row has one, else the mobile.
        const int phone = row.isEmpty(kPhone) ? handset : kPhone;  // the telephone, else the mobile
        bool toStore = false;
        // Only name, contact and telephone count here, so a row holding just a mobile or an
        // address is logged as invalid and skipped.
        if (row.isEmpty(kName) && row.isEmpty(kContact) && row.isEmpty(kPhone)) {
            log.writeString(QStringLiteral("LOG"), key(r), invalidRow);
        } else {
            bool skip = false;
            // A criterion the row has no value for never holds: two orders
            // without a company are not one customer for that.
            if (checkRepeats && !(o.byName && row.isEmpty(kName)) && !(o.byContact && row.isEmpty(kContact)) &&
                !(o.byPhone && row.isEmpty(phone))) {
                // Values are bound in the order the criteria were added to where.
                int bound = 0;
                if (o.byName) repeat.bindUtf8(bound++, row.value(kName));
                if (o.byContact) repeat.bindUtf8(bound++, row.value(kContact));
                if (o.byPhone) {
                    repeat.bindUtf8(bound++, row.value(phone));
                    repeat.bindUtf8(bound++, row.value(phone));
                }
                // next() tells whether any row matched; reset() readies the statement for the next
                // row's binds.
                const bool found = repeat.next();
                repeat.reset();
                if (found) {
                    skip = true;
                    // With alert on, the user decides: yes skips the row, no stores the repeat
                    // anyway. The log batch is closed while the question waits.
                    if (o.alert) {
                        QString text = QStringLiteral("单位\"") + row[kName];
                        if (o.byContact) text += QStringLiteral("(联系人:") + row[kContact] + u')';
                        text += QStringLiteral("\"已经存在,是否跳过？点击\"是\"跳过,点击\"否\"继续添加！");
                        log.endBatch();
                        skip = sink.askYesNo(text, QStringLiteral("记录已经存在"));
                        log.beginBatch();
                    }
                }
            }
            if (skip) {
                // A skipped repeat that has a contact is logged as a repeat; one without a contact
                // is logged as invalid, with its address.
                log.writeString(QStringLiteral("LOG"), key(r),
                                !row.isEmpty(kContact)
                                    ? QStringLiteral("重复，单位：%1,联系人：%2,电话：%3")
                                          .arg(row[kName], row[kContact], row[kPhone])
                                    : QStringLiteral("无效行，地址：") + row[kAddress]);
            } else {
                toStore = true;
            }
        }
        // Skipped rows are counted here; refused inserts are counted in storeOne.
        if (!toStore) {
            ++result.skipped;
        } else if (batched) {
            // After the swap, the loop's row holds an older Row's buffers, which the next prepare
            // overwrites.
            std::swap(held[size_t(heldCount++)], row);
            if (heldCount == kBatch && !flush()) {
                writeFailed = true;
                break;
            }
        } else if (!storeOne(row)) {
            writeFailed = true;
            break;
        }
        // Progress is reported at most every 100 ms, and a commit is made about once a second.
        if (sinceTick.elapsed() >= 100 || sinceCommit.elapsed() >= 1000) {
            if (sinceCommit.elapsed() >= 1000 && !save(true)) {
                writeFailed = true;
                break;
            }
            // The stored count includes rows that are not yet committed.
            if (tick) tick({r, rows->progress(), result.stored + pending, result.skipped});
            sinceTick.restart();
        }
        // The rows so far are committed before the question, so they stay stored whatever the
        // answer; answering no continues the run.
        if (stopRequested && stopRequested()) {
            if (!save(true)) {
                writeFailed = true;
                break;
            }
            if (sink.askYesNo(QStringLiteral("需要中止导出操作吗？"), QStringLiteral("询问"))) {
                result.stopped = true;
                break;
            }
            sinceTick.restart();
        }
    }
    // reader_ is queried only after the read-ahead is gone.
    rows.reset();  // the reader is ours again
    if (reader_->failed()) result.readError = reader_->error();
    // The last commit ends the transaction without opening another; after an earlier write failure
    // it is not tried.
    if (!writeFailed) writeFailed = !save(false);
    // platform::writeFailureCause receives the database's folder and the error, and its text
    // becomes writeError.
    if (writeFailed) result.writeError = platform::writeFailureCause(QFileInfo(db_.databaseName()).absolutePath(),
                                                                     result.writeError);

    // The "no valid data" text is used only when nothing happened at all: no data rows, no row
    // limit, and no read or write error.
    if (result.dataRows == 0 && !result.limitHit && result.readError.isEmpty() && !writeFailed) {
        result.endText = QStringLiteral("导入完成，所选数据文件不存在有效数据！");
    } else {
        result.endText = QStringLiteral("导入结束，共有 %1 条导入成功！").arg(result.stored) + QStringLiteral("\r\n");
        // Skipped and refused rows are reported together as one count.
        if (result.skipped + result.failed > 0)
            result.endText += QStringLiteral(" 其中跳过了%1 条重复的或无效(单位、联系人、电话都为空)的记录！")
                                  .arg(result.skipped + result.failed);
    }
    log.beginBatch();
    // Replaces the first Total with the number of data rows read, blank ones included.
    log.writeString(QStringLiteral("INFO"), QStringLiteral("Total"),
                    QStringLiteral("本次任务数据共有：%1行").arg(result.dataRows));
    // Only one stop reason is logged: a write failure comes before a read error, and a read error
    // before a stop or the row limit. A read error names the row after the last one read.
    if (writeFailed)
        log.writeString(QStringLiteral("INFO"), QStringLiteral("Stop"),
                        QStringLiteral("在第%1行时无法保存：%2").arg(result.lastRow).arg(result.writeError));
    else if (!result.readError.isEmpty())
        log.writeString(QStringLiteral("INFO"), QStringLiteral("Stop"),
                        QStringLiteral("读取到第%1行之后中止：%2").arg(result.lastRow + 1).arg(result.readError));
    else if (result.stopped || result.limitHit)
        log.writeString(QStringLiteral("INFO"), QStringLiteral("Stop"),
                        QStringLiteral("在第%1行之后中止").arg(result.lastRow));
    log.writeString(QStringLiteral("INFO"), QStringLiteral("Finish"), result.endText);
    log.endBatch();
    // Only write and read failures are shown to the user; the end text is left to the caller in
    // result.endText.
    if (writeFailed)
        sink.error(QStringLiteral("意外导入错误,E=数据无法保存（%1）\r\n已保存 %2 条记录，其后的行没有导入，详见导入日志。")
                       .arg(result.writeError)
                       .arg(result.stored));
    else if (!result.readError.isEmpty())
        sink.error(QStringLiteral("读取到第%1行之后中止：%2\r\n已导入的 %3 条记录已保存，详见导入日志。")
                       .arg(result.lastRow + 1)
                       .arg(result.readError)
                       .arg(result.stored));
    return result;
}

}  // namespace batch
