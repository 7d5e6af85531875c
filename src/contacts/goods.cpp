/*
 * Keeps the Products table of goods in a QSqlDatabase: it saves one article by ID or by name and
 * model, builds filtered and sorted list queries, lists distinct values, deletes rows and imports
 * rows from a spreadsheet. Short codes come from getPinyinInitials, which maps characters through
 * a table loaded once from a shipped resource; importFile derives codes the same way for rows that
 * give none. Column names are quoted with q and taken only from columns(), while values travel as
 * bound parameters. importFile commits in batches at least 100 ms apart and counts rows as
 * inserted only once their batch commits.
 */
#include "contacts/goods.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include "platform/file_target.h"
#include "platform/message_sink.h"
#include "platform/spreadsheet_reader.h"
#include "store/sql.h"

namespace contacts {

namespace {

// Code point -> initial, from the data file generated from Unihan.
const QHash<char32_t, char>& initials() {
    // Built once on first use; if the resource cannot be opened the table stays empty and only
    // ASCII letters and digits give initials.
    static const QHash<char32_t, char> table = [] {
        QHash<char32_t, char> t;
        QFile f(QStringLiteral(":/shipped/pinyin_initials.txt"));
        if (!f.open(QIODevice::ReadOnly)) return t;
        t.reserve(45000);
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#')) continue;
            // Each line is a hex start code point, a tab, then one letter per following code point
            // with '-' for none; "100\tAB-C" maps U+0100 to A, U+0101 to B and U+0103 to C.
            const int tab = line.indexOf('\t');
            bool ok = false;
            const char32_t start = char32_t(line.left(tab).toUInt(&ok, 16));
            if (!ok) continue;
            for (int i = tab + 1; i < line.size(); ++i)
                if (line[i] != '-') t.insert(start + char32_t(i - tab - 1), line[i]);
        }
        return t;
    }();
    return table;
}

// Wraps an identifier in double quotes for SQL; callers pass only the fixed names from columns().
QString q(const QString& c) { return QLatin1Char('"') + c + QLatin1Char('"'); }

QStringList distinct(QSqlDatabase db, const QString& sql) {
    QStringList out;
    QSqlQuery query(db);
    // A failed query gives an empty list, the same as a table with no values.
    if (!query.exec(sql)) return out;
    while (query.next()) out << query.value(0).toString();
    return out;
}

}  // namespace

QString getPinyinInitials(const QString& name) {
    QString out;
    const auto& table = initials();
    for (char32_t c : name.toUcs4()) {
        // ASCII letters and digits are kept upper-cased, mapped characters give their letter, and
        // everything else is dropped, so "a-b 3" gives "AB3".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += QChar(char16_t(c)).toUpper();
        } else if (const auto it = table.constFind(c); it != table.constEnd()) {
            out += QLatin1Char(it.value());
        }
    }
    return out;
}

QString shortCodeOf(const QString& name) { return getPinyinInitials(name).left(kShortCodeLength); }

QStringList GoodsStore::columns() {
    return {QStringLiteral("ID"), QStringLiteral("货号"), QStringLiteral("商品名"), QStringLiteral("规格"),
            QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("批价"), QStringLiteral("简码"),
            QStringLiteral("备注"), QStringLiteral("分类")};
}

// Trims every field of the caller's article in place, then requires a name and a price; message,
// when given, receives the outcome or the database error.
GoodsStore::Saved GoodsStore::save(Article& a, QString* message) {
    if (message) message->clear();
    for (QString* s : {&a.id, &a.number, &a.name, &a.model, &a.unit, &a.price, &a.wholesale, &a.shortCode, &a.remark,
                       &a.category})
        *s = s->trimmed();
    if (a.name.isEmpty()) {
        if (message) *message = QStringLiteral("商品名不能为空！");
        return Saved::Refused;
    }
    if (a.price.isEmpty()) {
        if (message) *message = QStringLiteral("单价不能为空！");
        return Saved::Refused;
    }
    // The order of values follows the placeholders in set and in the INSERT column list; the WHERE
    // values are appended after them.
    const QVariantList values{a.name, a.model, a.number, a.unit, a.price, a.wholesale, a.shortCode, a.remark, a.category};
    const QString set = QStringLiteral(
        "\"商品名\" = ?, \"规格\" = ?, \"货号\" = ?, \"单位\" = ?, \"单价\" = ?, \"批价\" = ?, \"简码\" = ?, "
        "\"备注\" = ?, \"分类\" = ?");
    QSqlQuery query(db_);
    auto failed = [&] {
        if (message) *message = query.lastError().text();
        return Saved::Failed;
    };
    // With an ID only that row is updated, and NothingWritten means no row had it.
    if (!a.id.isEmpty()) {
        if (!store::runBound(query, QStringLiteral("UPDATE Products SET ") + set + QStringLiteral(" WHERE ID = ?"),
                             values + QVariantList{a.id}))
            return failed();
        if (query.numRowsAffected() != 1) return Saved::NothingWritten;
        if (message) *message = QStringLiteral("历史商品资料更新成功！");
        return Saved::Updated;
    }
    // Without an ID the name and model pair decides: no such row inserts a new one, otherwise
    // every row with that pair is overwritten.
    if (!store::runBound(query, QStringLiteral("SELECT COUNT(*) FROM Products WHERE \"商品名\" = ? AND \"规格\" = ?"),
                         {a.name, a.model}) ||
        !query.next())
        return failed();
    if (query.value(0).toInt() == 0) {
        if (!store::runBound(query,
                             QStringLiteral("INSERT INTO Products (\"商品名\", \"规格\", \"货号\", \"单位\", \"单价\", "
                                            "\"批价\", \"简码\", \"备注\", \"分类\") VALUES (?,?,?,?,?,?,?,?,?)"),
                             values))
            return failed();
        if (message) *message = QStringLiteral("成功新增一条商品信息！");
        return Saved::Added;
    }
    if (!store::runBound(query,
                         QStringLiteral("UPDATE Products SET ") + set +
                             QStringLiteral(" WHERE \"商品名\" = ? AND \"规格\" = ?"),
                         values + QVariantList{a.name, a.model}))
        return failed();
    const int n = query.numRowsAffected();
    // ChangedExisting is returned whatever the row count; the success message is set only when
    // exactly one row changed.
    if (message && n == 1) *message = QStringLiteral("历史商品信息修改成功！");
    return Saved::ChangedExisting;
}

// Each condition appends its values to binds in placeholder order, so binds must be given whenever
// a key, name or category is set.
QString GoodsStore::listSql(const GoodsQuery& g, QVariantList* binds) const {
    QStringList where;
    const QString key = g.key.trimmed();
    if (!key.isEmpty()) {
        where << QStringLiteral("(instr(\"商品名\", ?) > 0 OR instr(\"规格\", ?) > 0)");
        *binds << key << key;
    }
    const QString name = g.name.trimmed();
    if (!name.isEmpty() && name != kAllGoods) {
        where << QStringLiteral("\"商品名\" = ?");
        *binds << name;
    }
    if (!g.category.isEmpty()) {
        where << QStringLiteral("\"分类\" = ?");
        *binds << g.category;
    }
    QString sql = QStringLiteral("SELECT * FROM Products");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (g.sorted) {
        QString column = QStringLiteral("商品名");
        // The requested column is matched case-insensitively against columns() and falls back to
        // the name, so the caller's text itself never reaches the SQL; any direction other than
        // ASC sorts descending.
        for (const QString& c : columns())
            if (c.compare(g.sortColumn, Qt::CaseInsensitive) == 0) column = c;
        const bool asc = g.sortDirection.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0;
        const QString dir = asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        if (column == u"单价" || column == u"批价") {
            // Stored as typed ("12.50", "1,280"): numbers by value, then
            // what is no number ("面议") as text, blanks last either way.
            const QString v = QStringLiteral("replace(trim(%1), ',', '')").arg(q(column));
            const QString number =
                QStringLiteral("(%1 GLOB '*[0-9]*' AND %1 NOT GLOB '*[^0-9.+-]*')").arg(v);
            // Sort keys are blank last, then numbers before text, then numeric value, then raw
            // text: ascending gives "12.50", "1,280", then text such as "面议", then blanks, and
            // descending gives "1,280" before "12.50" with blanks still last.
            sql += QStringLiteral(" ORDER BY (trim(coalesce(%1, '')) = ''), NOT %2, CASE WHEN %2 THEN CAST(%3 AS REAL) END%4, %1%4")
                       .arg(q(column), number, v, dir);
        } else {
            sql += QStringLiteral(" ORDER BY ") + q(column) + dir;
        }
    }
    return sql;
}

int GoodsStore::count() const {
    QSqlQuery query(db_);
    // A failed count reads as 0.
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM Products")) && query.next() ? query.value(0).toInt() : 0;
}

QStringList GoodsStore::distinctUnits() const {
    QStringList u = distinct(db_, QStringLiteral("SELECT DISTINCT \"单位\" FROM Products"));
    // The fixed default units are offered only when the table has no rows at all.
    if (u.isEmpty() && count() == 0)
        u = {QStringLiteral("台"), QStringLiteral("只"), QStringLiteral("个"), QStringLiteral("箱"),
             QStringLiteral("套"), QStringLiteral("件")};
    return u;
}

QStringList GoodsStore::distinctCategories() const {
    // Categories are trimmed, blanks are left out and the rest come sorted.
    return distinct(db_, QStringLiteral("SELECT DISTINCT TRIM(\"分类\") AS c FROM Products WHERE TRIM(\"分类\") <> '' "
                                        "ORDER BY c"));
}

QStringList GoodsStore::distinctNamesDescending() const {
    return distinct(db_, QStringLiteral("SELECT DISTINCT \"商品名\" FROM Products ORDER BY \"商品名\" DESC"));
}

bool GoodsStore::deleteIds(const QList<qint64>& ids, QString* error) {
    QSqlQuery query(db_);
    // All deletes run in one transaction; the first failure rolls every delete back and the result
    // is the commit's outcome.
    db_.transaction();
    for (qint64 id : ids) {
        if (!store::runBound(query, QStringLiteral("DELETE FROM Products WHERE ID = ?"), {id})) {
            if (error) *error = query.lastError().text();
            db_.rollback();
            return false;
        }
    }
    return db_.commit();
}

bool GoodsStore::clearAll(QString* error) {
    QSqlQuery query(db_);
    // Deletes every row in a single statement with no transaction of its own.
    if (!query.exec(QStringLiteral("DELETE FROM Products"))) {
        if (error) *error = query.lastError().text();
        return false;
    }
    return true;
}

GoodsStore::ImportResult GoodsStore::importFile(const QString& path, bool byNameOnly, bool alert,
                                                platform::MessageSink& sink, int sheet,
                                                const std::function<void(double)>& progress,
                                                const std::function<bool()>& stopRequested) {
    ImportResult result;
    QString error;
    auto reader = platform::SpreadsheetReader::open(path, &error);
    // A file that will not open, or a sheet that cannot be selected, ends the import with ran left
    // at its default.
    if (!reader || !reader->selectSheet(sheet)) {
        if (reader) error = reader->error();
        sink.error(QStringLiteral("不能打开Excel文件：") + error);
        return result;
    }
    platform::SheetRow row;
    QStringList head;
    // Titles are read only if the first row returned is row 1; otherwise head stays empty and the
    // check on required columns fails.
    if (reader->nextRow(&row) && row.number == 1) {
        for (const QString& h : row.cells) {
            if (h.trimmed().isEmpty()) break;  // the titles end at the first empty cell
            head << h.trimmed();
        }
    }
    // Each title to the column it fills; titles that are no column of the
    // table are left out (never put into SQL).
    int nameCol = -1, priceCol = -1, modelCol = -1;
    QStringList targetColumns;
    QList<int> sources;
    for (int c = 0; c < head.size(); ++c) {
        QString column = head[c];
        // Both model aliases fill the same column, while the name and price columns must carry
        // their exact titles.
        if (column == QStringLiteral("规格型号") || column == QStringLiteral("品牌型号")) column = QStringLiteral("规格");
        if (head[c] == QStringLiteral("商品名")) nameCol = c;
        if (head[c] == QStringLiteral("单价")) priceCol = c;
        if (column == QStringLiteral("规格")) modelCol = c;
        // ID is never imported, so new rows get their IDs from the table.
        if (column == QLatin1String("ID") || !columns().contains(column)) continue;
        const int already = targetColumns.indexOf(column);
        if (already >= 0) {
            sources[already] = c;  // the last of equal titles wins
        } else {
            targetColumns << column;
            sources << c;
        }
    }
    // The short code as the editor derives it, where the file gives none.
    int codeAt = int(targetColumns.indexOf(QStringLiteral("简码")));
    if (codeAt < 0) {
        codeAt = int(targetColumns.size());
        targetColumns << QStringLiteral("简码");
        sources << -1;
    }
    // Name, model and price titles are all required before any row is written.
    if (nameCol < 0 || priceCol < 0 || modelCol < 0) {
        sink.inform(QStringLiteral("验证数据文件失败，文档的第一行必须含有列：\r商品名,规格,单价"));
        result.endText = QStringLiteral("验证数据文件失败,请重新选择有效的数据文件！");
        return result;
    }
    result.ran = true;
    QStringList cols, marks;
    for (const QString& c : targetColumns) {
        cols << q(c);
        marks << QStringLiteral("?");
    }
    QSqlQuery insert(db_), find(db_);
    // One placeholder per target column; rows bind by position i in the same order as sources.
    insert.prepare(QStringLiteral("INSERT INTO Products (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')));
    // Duplicates are judged by name alone or by name and model, following byNameOnly.
    find.prepare(byNameOnly ? QStringLiteral("SELECT 1 FROM Products WHERE \"商品名\" = ? LIMIT 1")
                            : QStringLiteral("SELECT 1 FROM Products WHERE \"商品名\" = ? AND \"规格\" = ? LIMIT 1"));
    // Rows count once committed: on a full disk the commit fails and takes
    // the rows since the last one with it.
    int pending = 0;
    // On success the pending rows are counted as inserted and, if goOn, a new transaction starts;
    // on failure the rollback drops those pending rows and writeError keeps the reason.
    auto commit = [&](bool goOn) {
        if (!db_.commit()) {
            result.writeError = db_.lastError().text();
            db_.rollback();
            return false;
        }
        result.inserted += pending;
        pending = 0;
        if (goOn) db_.transaction();
        return true;
    };
    db_.transaction();
    QElapsedTimer tick;
    tick.start();
    bool writeFailed = false;
    while (reader->nextRow(&row)) {
        const QString name = row.cells.value(nameCol).trimmed();
        const QString model = row.cells.value(modelCol).trimmed();
        if (name.isEmpty()) {
            ++result.skipped;
        } else {
            find.bindValue(0, name);
            if (!byNameOnly) find.bindValue(1, model);
            // A matching row means skip; with alert on, the user decides for each such row.
            bool skip = find.exec() && find.next();
            find.finish();
            if (skip && alert) {
                const QString shown = byNameOnly ? name : name + u'(' + model + u')';
                skip = sink.askYesNo(QStringLiteral("商品\"") + shown +
                                         QStringLiteral("\"已经存在,是否跳过？点击\"是\"跳过,点击\"否\"继续添加！"),
                                     QStringLiteral("记录已经存在"));
            }
            if (skip) {
                ++result.skipped;
            } else {
                for (int i = 0; i < sources.size(); ++i) {
                    QString value = sources[i] < 0 ? QString() : row.cells.value(sources[i]).trimmed();
                    // An empty code cell gets the derived short code, just like a file with no
                    // code column.
                    if (i == codeAt && value.isEmpty()) value = shortCodeOf(name);
                    insert.bindValue(i, value);
                }
                if (insert.exec()) {
                    ++pending;
                } else {
                    ++result.failed;
                    const QString why = insert.lastError().text();
                    sink.error(QStringLiteral("Error:第%1行 ").arg(row.number) + why);
                    // A database that can write no more (disk full) ends the import.
                    if (!commit(true)) {
                        result.writeError = why;
                        writeFailed = true;
                        break;
                    }
                }
            }
        }
        // About every 100 ms the batch is committed and progress is reported.
        if (tick.elapsed() >= 100) {
            if (!commit(true)) {
                writeFailed = true;
                break;
            }
            if (progress) progress(reader->progress());
            tick.restart();
        }
        // A stop request is checked after each row and ends the loop with the current batch
        // committed below.
        if (stopRequested && stopRequested()) break;
    }
    // The last batch is committed without opening a new transaction.
    if (!writeFailed) writeFailed = !commit(false);
    const QString readError = reader->error();
    result.endText = QStringLiteral("导入完成，共有 %1 条导入成功！").arg(result.inserted);
    // Skipped and failed rows are reported as one number.
    if (result.skipped + result.failed > 0)
        result.endText += QStringLiteral(" 其中跳过了%1 条已经存在的记录！").arg(result.skipped + result.failed);
    if (writeFailed) {
        // The write error is described again in terms of the database's directory.
        result.writeError =
            platform::writeFailureCause(QFileInfo(db_.databaseName()).absolutePath(), result.writeError);
        result.endText += QStringLiteral("\r数据无法保存（%1），其后的行没有导入。").arg(result.writeError);
    } else if (!readError.isEmpty()) {
        // The read error is reported against the row after the last one read.
        result.endText += QStringLiteral("\r读取到第%1行之后中止：%2").arg(row.number + 1).arg(readError);
    }
    if (writeFailed)
        sink.error(result.endText, QStringLiteral("导入结束"));
    else
        sink.inform(result.endText, QStringLiteral("导入结束"));
    return result;
}

}  // namespace contacts
