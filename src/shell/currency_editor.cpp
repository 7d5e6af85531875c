/*
 * Reads and edits the currencies stored in the coins table through the shared database, reporting
 * each outcome, good or bad, to the message sink rather than to the caller. add checks for empty
 * input and for an existing name or code before inserting; remove deletes by name; change updates
 * only the code of the selected currency. A write that touches no row counts as a failure.
 */
#include "shell/currency_editor.h"

#include <QSqlQuery>

#include "platform/message_sink.h"
#include "store/database.h"
#include "store/schema.h"

namespace shell {

namespace {
// Wraps a name in double quotes for the messages.
QString quoted(const QString& s) { return u'"' + s + u'"'; }
const QString kWord = QStringLiteral("币种");
}  // namespace

// A failing query gives an empty list, the same as an empty table.
std::vector<CurrencyEditor::Currency> CurrencyEditor::currencies() const {
    std::vector<Currency> out;
    QSqlQuery q(db_.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT \"币种\", \"缩写\" FROM coins ORDER BY \"顺序\" DESC")))
        return out;
    while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// The column name comes from the caller and is quoted as an identifier; only the value is bound. A
// failing query counts as no match.
bool CurrencyEditor::exists(const char* column, const QString& value) const {
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("SELECT 1 FROM coins WHERE ") +
              store::quoteIdentifier(QString::fromUtf8(column)) + QStringLiteral(" = ?"));
    q.addBindValue(value);
    return q.exec() && q.next();
}

// The trimmed name and code are what is checked and stored; the name is checked before the code.
bool CurrencyEditor::add(const QString& nameIn, const QString& codeIn) {
    const QString name = nameIn.trimmed();
    const QString code = codeIn.trimmed();
    const QString incomplete = QStringLiteral("输入不完整");
    if (name.isEmpty()) {
        sink_.inform(QStringLiteral("请填写要添加的币种名称！"), incomplete);
        return false;
    }
    if (code.isEmpty()) {
        sink_.inform(QStringLiteral("请填写要添加的币种简码！"), incomplete);
        return false;
    }
    if (exists("币种", name)) {
        sink_.inform(kWord + quoted(name) + QStringLiteral("已经存在！"), QStringLiteral("存在的币种"));
        return false;
    }
    if (exists("缩写", code)) {
        sink_.inform(QStringLiteral("币种简码") + quoted(code) + QStringLiteral("已经存在！"),
                     QStringLiteral("存在的币种简码"));
        return false;
    }
    QSqlQuery q(db_.db());
    // New currencies get order 0, so they list after any with a higher order.
    q.prepare(QStringLiteral("INSERT INTO coins(\"币种\", \"缩写\", \"顺序\") VALUES(?, ?, 0)"));
    q.addBindValue(name);
    q.addBindValue(code);
    // A statement that runs but changes no row is reported as a failure too.
    if (!q.exec() || q.numRowsAffected() < 1) {
        sink_.error(QStringLiteral("添加失败！"), QStringLiteral("失败"));
        return false;
    }
    sink_.inform(QStringLiteral("新币种添加成功！"), QStringLiteral("成功"));
    return true;
}

bool CurrencyEditor::remove(const QString& selectedName) {
    if (selectedName.isEmpty()) {
        sink_.inform(QStringLiteral("请先选中要删除的币种！"));
        return false;
    }
    QSqlQuery q(db_.db());
    // The name is matched as given, untrimmed; a name not in the table changes no row and is
    // reported as a failure.
    q.prepare(QStringLiteral("DELETE FROM coins WHERE \"币种\" = ?"));
    q.addBindValue(selectedName);
    if (!q.exec() || q.numRowsAffected() < 1) {
        sink_.error(QStringLiteral("币种删除失败！"), QStringLiteral("失败"));
        return false;
    }
    sink_.inform(kWord + quoted(selectedName) + QStringLiteral("删除成功！"), QStringLiteral("成功"));
    return true;
}

CurrencyEditor::Change CurrencyEditor::change(const QString& selectedName, const QString& newName,
                                              const QString& newCode) {
    if (selectedName.isEmpty()) {
        sink_.inform(QStringLiteral("请先选中要修改的币种名称！"));
        return Change::Refused;
    }
    // The new name is trimmed but the selected one is not, so only an exact match after trimming
    // passes.
    if (newName.trimmed() != selectedName) {
        sink_.inform(QStringLiteral("修改不能改变币种名称！"));
        return Change::NameChanged;
    }
    const QString code = newCode.trimmed();
    if (code.isEmpty()) {
        sink_.inform(QStringLiteral("请输入新的币种简码！"));
        return Change::Refused;
    }
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("UPDATE coins SET \"缩写\" = ? WHERE \"币种\" = ?"));
    q.addBindValue(code);
    q.addBindValue(selectedName);
    // An unknown selected name updates no row and gives Failed.
    if (!q.exec() || q.numRowsAffected() < 1) {
        sink_.error(QStringLiteral("币种修改失败！"));
        return Change::Failed;
    }
    sink_.inform(kWord + quoted(selectedName) + QStringLiteral("修改成功！"));
    return Change::Done;
}

}  // namespace shell
