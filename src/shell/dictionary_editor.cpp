/*
 * Edits the drop-down dictionaries stored in DMTable, where each row is one entry value of a named
 * list for one template id, 0 meaning common to all templates. A list exists only through its
 * rows, so addList stores a placeholder entry to create one. The read methods hide names starting
 * with "cfg"; saveEntries writes a batch of new and changed entries in one transaction and gives
 * the new ones their row ids, and deleteEntry removes a single row by id. Query failures go to the
 * message sink or to the caller's error text.
 */
#include "shell/dictionary_editor.h"

#include <QSqlError>
#include <QSqlQuery>

#include "platform/message_sink.h"
#include "store/database.h"

namespace shell {

const QString DictionaryEditor::kPlaceholder = QStringLiteral("<空>");  // contacts::kEmptyListPlaceholder

namespace {

// DISTINCT is needed because every entry of a list repeats its name; a failing query gives an
// empty list.
QStringList namesOf(QSqlDatabase db, int typeId) {
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT DISTINCT DMName FROM DMTable WHERE CheckTypeID = ? AND DMName "
                             "IS NOT NULL AND DMName NOT LIKE 'cfg%' ORDER BY DMName"));
    q.addBindValue(typeId);
    if (!q.exec()) return out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

}  // namespace

std::vector<std::pair<int, QString>> DictionaryEditor::templateChoices() const {
    // The all-templates choice comes first, even when the query fails.
    std::vector<std::pair<int, QString>> out{{0, QStringLiteral("<适用所有单据>")}};
    QSqlQuery q(db_.db());
    q.setForwardOnly(true);
    // Only rows marked "启用" with a non-blank name are offered, sorted by name.
    if (!q.exec(QStringLiteral("SELECT CheckTypeID, TypeName FROM CKTypeTable WHERE Visiable = '启用' "
                               "AND trim(TypeName) <> '' ORDER BY TypeName")))
        return out;
    while (q.next()) out.emplace_back(q.value(0).toInt(), q.value(1).toString());
    return out;
}

QStringList DictionaryEditor::listNames(int typeId) const {
    // A template's own lists and the shared ones: a list added for one
    // template must not hide the lists every template uses.
    QStringList names = namesOf(db_.db(), typeId);
    // For a template, the two name lists are merged and sorted again; own ["A","C"] and common
    // ["B","C"] give ["A","B","C"]. For id 0 only the common names are read.
    if (typeId != 0) {
        names += namesOf(db_.db(), 0);
        names.removeDuplicates();
        names.sort();
    }
    return names;
}

std::vector<DictionaryEditor::Entry> DictionaryEditor::entries(int typeId, const QString& name,
                                                               bool withCommon) const {
    std::vector<Entry> out;
    // With withCommon the id-0 rows are added; each entry keeps its typeId, so the caller can tell
    // own from common ones.
    const QString sql =
        withCommon
            ? QStringLiteral("SELECT ID, DMValue, CheckTypeID FROM DMTable WHERE DMName = ? AND "
                             "(CheckTypeID = ? OR CheckTypeID = 0) ORDER BY DMValue")
            : QStringLiteral("SELECT ID, DMValue, CheckTypeID FROM DMTable WHERE DMName = ? AND "
                             "CheckTypeID = ? ORDER BY DMValue");
    QSqlQuery q(db_.db());
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        q.addBindValue(name);
        q.addBindValue(typeId);
        ok = q.exec();
    }
    // A failure is reported with the statement text and gives an empty list.
    if (!ok) {
        sink_.error(QStringLiteral("错误,sql=") + sql);
        return out;
    }
    while (q.next()) out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return out;
}

// The duplicate check is per template, so a template may add a list named like a common one.
bool DictionaryEditor::addList(int typeId, const QString& nameIn) {
    const QString name = nameIn.trimmed();
    if (name.isEmpty()) {
        sink_.inform(QStringLiteral("请输入字典名称"));
        return false;
    }
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("SELECT 1 FROM DMTable WHERE CheckTypeID = ? AND DMName = ?"));
    q.addBindValue(typeId);
    q.addBindValue(name);
    // A failing check counts as no existing list.
    if (q.exec() && q.next()) {
        sink_.inform(QStringLiteral("字典项目【") + name + QStringLiteral("】已经存在"));
        return false;
    }
    q.prepare(QStringLiteral("INSERT INTO DMTable(DMName, DMValue, CheckTypeID) VALUES(?, ?, ?)"));
    q.addBindValue(name);
    q.addBindValue(kPlaceholder);
    q.addBindValue(typeId);
    if (!q.exec()) {
        sink_.error(q.lastError().text());
        return false;
    }
    return true;
}

// All writes run in one transaction; an error from any statement stops the loop, and the
// transaction's result decides whether anything is kept.
bool DictionaryEditor::saveEntries(const QString& name, std::vector<Entry>& changed, QString* error) {
    std::vector<int> ids(changed.size(), 0);
    const bool ok = db_.transaction(
        [&] {
            QSqlQuery q(db_.db());
            for (size_t i = 0; i < changed.size(); ++i) {
                const Entry& e = changed[i];
                // A stored entry only gets its value changed; its name and typeId stay as they
                // are.
                if (e.rowId > 0) {
                    q.prepare(QStringLiteral("UPDATE DMTable SET DMValue = ? WHERE ID = ?"));
                    q.addBindValue(e.value);
                    q.addBindValue(e.rowId);
                } else {
                    q.prepare(QStringLiteral(
                        "INSERT INTO DMTable(DMName, DMValue, CheckTypeID) VALUES(?, ?, ?)"));
                    q.addBindValue(name);
                    q.addBindValue(e.value);
                    q.addBindValue(e.typeId);
                }
                if (!q.exec()) {
                    if (error) *error = q.lastError().text();
                    return false;
                }
                // Ids are gathered in a side vector and copied into changed only after success, so
                // a failed batch leaves every new entry at rowId 0.
                ids[i] = e.rowId > 0 ? e.rowId : q.lastInsertId().toInt();
            }
            return true;
        },
        error);
    // New rows learn their ids only once they are really stored.
    if (ok)
        for (size_t i = 0; i < changed.size(); ++i) changed[i].rowId = ids[i];
    return ok;
}

// A row id that matches nothing still returns true, since the statement itself succeeds.
bool DictionaryEditor::deleteEntry(int rowId, QString* error) {
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("DELETE FROM DMTable WHERE ID = ?"));
    q.addBindValue(rowId);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return false;
    }
    return true;
}

}  // namespace shell
