/*
 * Implements the template management window: listing, default, common, hide and show, delete,
 * clone and rename, all working on CKTypeTable, CKControl and DMTable. Most commands first read
 * the current row with readRow and call gone when it has vanished. Changes made of several
 * statements run inside db_.transaction through the exec helper, which keeps the first error text.
 * Delete and clone also touch files under runPath_ + "Image/", and delete removes the layout cache
 * file. Names the user types pass through cleanName and are checked against Catalog before
 * anything is written.
 */
#include "templates/template_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "platform/message_sink.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/sql.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"

namespace templates {

namespace {

const QString kFailed = QStringLiteral("模板设置失败,中止！~");
const QString kChangeFailed = QStringLiteral("修改失败，错误=");
const QString kBadName = QStringLiteral("输入了无效的字符(引号\\?\\*\\(\\)\\%)!");

// Runs a statement inside the caller's transaction; on failure keeps the
// reason for the caller's message.
bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values, QString* why) {
    // Uses a fresh query for each statement.
    QSqlQuery q(db);
    if (store::runBound(q, sql, values)) return true;
    // Only the first failure is kept. A reason already in why is not overwritten.
    if (why && why->isEmpty()) *why = q.lastError().text();
    return false;
}

}  // namespace

// Holds the columns read by readRow. isDefault stays as text and is compared against kDefault.
struct TemplateManager::Row {
    int id = 0;
    QString typeName, firstName, describe, imgFile, isDefault;
};

// The flags are, in order: setDefault, makeCommon, removeCommon, hide, show, remove. design() is
// hide || !setDefault, which makes it true for InUse, Common and Default, and false only for
// Hidden (hide false, setDefault true).
TabCommands commandsForTab(TemplateTab tab) {
    switch (tab) {
        case TemplateTab::InUse: return {true, true, false, true, false, true};
        case TemplateTab::Common: return {true, false, true, true, false, true};
        case TemplateTab::Default: return {false, false, false, false, false, false};
        case TemplateTab::Hidden: return {true, true, false, false, true, true};
    }
    // Reached only for a value outside the four tabs, and then every command is off.
    return {};
}

TemplateManager::TemplateManager(store::Database& db, Catalog& catalog, platform::MessageSink& sink,
                                 const QString& runPath)
    : db_(db), catalog_(catalog), sink_(sink), runPath_(runPath.isEmpty() ? store::DataFolder::runPath() : runPath) {
    // Ends runPath_ with a slash so "Image/" and file names can be appended directly.
    if (!runPath_.endsWith(u'/')) runPath_ += u'/';
}

QStringList TemplateManager::kindFilterItems() const {
    // The "all kinds" entry comes first, followed by the kinds from Catalog.
    return QStringList{allKinds()} + catalog_.loadCheckTypeFirstNameList();
}

QString TemplateManager::caption(const QString& kindText, int count) {
    return kindText + QStringLiteral("模板管理(查询%1个)").arg(count);
}

// Each tab adds exactly one condition. Kind and key conditions are joined to it with AND, and all
// values are bound rather than pasted into the SQL.
std::vector<TemplateRow> TemplateManager::list(const TemplateFilter& filter, bool* ok) const {
    QStringList where;
    QVariantList values;
    switch (filter.tab) {
        case TemplateTab::InUse: where << QStringLiteral("Visiable = ?"); values << kVisible; break;
        case TemplateTab::Common:
            where << QStringLiteral("Visiable = ? AND IsCommon = ?");
            values << kVisible << kCommonYes;
            break;
        case TemplateTab::Default:
            where << QStringLiteral("Visiable = ? AND IsDefault = ?");
            values << kVisible << kDefault;
            break;
        // coalesce makes a NULL Visiable count as hidden. Without it, NULL <> ? is NULL, and those
        // rows would appear in no tab.
        case TemplateTab::Hidden: where << QStringLiteral("coalesce(Visiable, '') <> ?"); values << kVisible; break;
    }
    if (!filter.kind.isEmpty() && filter.kind != allKinds()) {
        // A prefix test that needs no escaping of "%" or "_" in the kind.
        where << QStringLiteral("substr(TypeName, 1, length(?)) = ?");
        // The kind is bound twice, once for length() and once for the comparison.
        values << filter.kind << filter.kind;
    }
    if (!filter.key.trimmed().isEmpty()) {
        where << QStringLiteral("instr(lower(TypeName), lower(?)) > 0");
        values << filter.key.trimmed();
    }
    std::vector<TemplateRow> out;
    QSqlQuery q(db_.db());
    q.setForwardOnly(true);
    const bool good = store::runBound(
        q,
        QStringLiteral("SELECT CheckTypeID, TypeName, IsDefault, IsCommon, Visiable, TypeFirstName, ImgFile "
                       "FROM CKTypeTable WHERE %1 ORDER BY TypeName")
            .arg(where.join(QStringLiteral(" AND "))),
        values);
    // ok reports whether the query ran. On failure the list is empty and the error is already
    // shown.
    if (ok) *ok = good;
    if (!good) {
        sink_.error(QStringLiteral("模板列表失败:Error=") + q.lastError().text());
        return out;
    }
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString(), q.value(5).toString(), q.value(6).toString()});
    return out;
}

bool TemplateManager::readRow(int id, Row* row) const {
    QSqlQuery q(db_.db());
    // Returns false both when the query fails and when no row has this id. Callers treat either
    // case as a missing template.
    if (!store::runBound(q,
                         QStringLiteral("SELECT CheckTypeID, TypeName, TypeFirstName, TypeDescribe, ImgFile, "
                                        "IsDefault FROM CKTypeTable WHERE CheckTypeID = ?"),
                         {id}) ||
        !q.next())
        return false;
    row->id = q.value(0).toInt();
    row->typeName = q.value(1).toString();
    row->firstName = q.value(2).toString();
    row->describe = q.value(3).toString();
    row->imgFile = q.value(4).toString();
    row->isDefault = q.value(5).toString();
    // An empty TypeFirstName is derived from the full name, so later code can always rely on a
    // kind when the name has a parenthesis.
    if (row->firstName.isEmpty()) row->firstName = kindOfFullName(row->typeName);
    return true;
}

void TemplateManager::gone() {
    sink_.inform(QStringLiteral("该模板已不存在（可能已被删除），请刷新列表~"));
}

QString TemplateManager::kindOfFullName(const QString& fullName) {
    // The full-width parenthesis is searched for first. For example, "A(b)（c）" gives "A(b)", and
    // "A(b)" gives "A".
    qsizetype at = fullName.indexOf(QStringLiteral("（"));
    if (at < 0) at = fullName.indexOf(u'(');
    return at < 0 ? QString() : fullName.left(at);
}

QString TemplateManager::cleanName(const QString& answer) {
    QString n = answer.trimmed();
    // Removes the listed characters first, then every whitespace character, including inner ones.
    // For example, " a b(c) " becomes "abc".
    for (const QString& c : {QStringLiteral("("), QStringLiteral(")"), QStringLiteral("（"), QStringLiteral("）"),
                             QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("*"), QStringLiteral("?")})
        n.remove(c);
    QString out;
    for (const QChar ch : n)
        if (!ch.isSpace()) out += ch;
    return out;
}

bool TemplateManager::setDefault(int id) {
    Row row;
    if (!readRow(id, &row)) {
        gone();
        return false;
    }
    QSqlDatabase d = db_.db();
    QString why;
    // Clearing the flag on every template of the same kind first keeps at most one default per
    // kind. The chosen template is also made visible and common.
    const bool ok = db_.transaction([&] {
        return exec(d, QStringLiteral("UPDATE CKTypeTable SET IsDefault = '0' WHERE TypeFirstName = ?"),
                    {row.firstName}, &why) &&
               exec(d,
                    QStringLiteral("UPDATE CKTypeTable SET IsDefault = ?, Visiable = ?, IsCommon = ? "
                                   "WHERE CheckTypeID = ?"),
                    {kDefault, kVisible, kCommonYes, id}, &why);
    });
    if (!ok) return false;  // a database error ends the command silently
    sink_.inform(QStringLiteral("默认【") + row.firstName + QStringLiteral("票据】模板设置成功！"));
    return true;
}

bool TemplateManager::setVisible(const QList<int>& ids, bool visible) {
    // An empty selection changes nothing and shows no message.
    if (ids.isEmpty()) return false;
    QSqlDatabase d = db_.db();
    QString why;
    const bool ok = db_.transaction([&] {
        // An id with no row updates nothing, but that does not count as a failure. Only a
        // statement error ends the loop.
        for (int id : ids)
            if (!exec(d, QStringLiteral("UPDATE CKTypeTable SET Visiable = ? WHERE CheckTypeID = ?"),
                      {visible ? kVisible : kHidden, id}, &why))
                return false;
        return true;
    });
    if (!ok) {
        sink_.error(kFailed);
        return false;
    }
    if (!visible) sink_.inform(QStringLiteral("隐藏的模板，可在【隐藏的模板】中重新启用。"));
    return true;
}

int TemplateManager::makeCommon(const QList<int>& ids) {
    QSqlDatabase d = db_.db();
    int n = 0;
    QString why;
    // An empty ids list still runs the transaction and reports 0.
    const bool ok = db_.transaction([&] {
        QSqlQuery q(d);
        for (int id : ids) {
            if (!store::runBound(q,
                                 QStringLiteral("UPDATE CKTypeTable SET Visiable = ?, IsCommon = ? "
                                                "WHERE CheckTypeID = ?"),
                                 {kVisible, kCommonYes, id}))
                return false;
            // Counts affected rows, so ids whose rows have vanished add nothing. Making a template
            // common also makes it visible.
            n += q.numRowsAffected();
        }
        return true;
    });
    if (!ok) {
        sink_.error(kFailed);
        return -1;
    }
    sink_.inform(QStringLiteral("共添加 %1 个模板为常用模板！\n\n新设置常用快递后，请重开快递单填开界面生效~").arg(n));
    return n;
}

int TemplateManager::removeCommon(const QList<int>& ids) {
    QSqlDatabase d = db_.db();
    int n = 0;
    QStringList refused;
    const bool ok = db_.transaction([&] {
        QSqlQuery q(d);
        for (int id : ids) {
            Row row;
            // Rows that vanished are skipped silently, and default templates are refused so each
            // kind keeps its default among the common ones.
            if (!readRow(id, &row)) continue;
            if (row.isDefault == kDefault) {
                refused << row.typeName;
                continue;
            }
            if (!store::runBound(q,
                                 QStringLiteral("UPDATE CKTypeTable SET Visiable = ?, IsCommon = ? "
                                                "WHERE CheckTypeID = ?"),
                                 {kVisible, kCommonNo, id}))
                return false;
            n += q.numRowsAffected();
        }
        return true;
    });
    // One message per refused template, shown even when the transaction failed, and before the
    // failure message.
    for (qsizetype i = 0; i < refused.size(); ++i) sink_.inform(QStringLiteral("默认模板不能从常用模板移出！"));
    if (!ok) {
        sink_.error(kFailed);
        return -1;
    }
    sink_.inform(QStringLiteral("共从常用模板移出 %1 个模板为普通模板！").arg(n));
    return n;
}

int TemplateManager::deleteTemplates(const QList<int>& ids) {
    // An empty selection returns 0 with no message.
    if (ids.isEmpty()) return 0;
    int n = 0;
    if (sink_.askYesNo(QStringLiteral("确认要删除选中的模板吗?删除的模板无法找回，如果暂时不用，可先设置为隐藏。"),
                       QStringLiteral("删除确认"))) {
        // Each template is asked about again inside deleteTemplateByFId. Only results of 1 are
        // counted, so declined templates (0) and failures (-1) are not.
        for (int id : ids)
            if (deleteTemplateByFId(id) == 1) ++n;
    }
    // The count is reported even when the user declined the first question.
    sink_.inform(QStringLiteral("共删除 %1 个模板！").arg(n));
    return n;
}

int TemplateManager::deleteTemplateByFId(int id) {
    Row row;
    // A vanished row returns 0 with no message.
    if (!readRow(id, &row)) return 0;
    // The kind is taken from the full name rather than from TypeFirstName, so a full name without
    // a parenthesis cannot be deleted.
    const QString kind = kindOfFullName(row.typeName);
    if (kind.isEmpty()) {
        sink_.inform(QStringLiteral("获取单据类型失败：") + row.typeName);
        return 0;
    }
    if (!sink_.askYesNo(QStringLiteral("确认删除票据模板【") + row.typeName + QStringLiteral("】吗？"),
                        QStringLiteral("警告")))
        return 0;
    QSqlDatabase d = db_.db();
    QString why;
    const bool ok = db_.transaction(
        [&] {
            // Controls, the template row and its options are removed together in one transaction.
            return exec(d, QStringLiteral("DELETE FROM CKControl WHERE CheckTypeID = ?"), {id}, &why) &&
                   exec(d, QStringLiteral("DELETE FROM CKTypeTable WHERE CheckTypeID = ?"), {id}, &why) &&
                   exec(d, QStringLiteral("DELETE FROM DMTable WHERE CheckTypeID = ?"), {id}, &why);
        },
        &why);
    if (!ok) {
        sink_.error(QStringLiteral("模板删除失败,中止！~") + (why.isEmpty() ? QString() : u'\n' + why));
        return -1;
    }
    // A later template that gets this id must not read the old layout.
    QFile::remove(LayoutCache(catalog_, runPath_).cacheFile(id));
    // The picture goes too, unless another template still shows it.
    const QString pic = store::DataFolder::plainFileName(row.imgFile);
    // The count runs after the delete, so the removed row is not counted. The comparison uses the
    // stored ImgFile text, while the file path uses the plain file name.
    if (!pic.isEmpty() &&
        store::queryTexts(d, QStringLiteral("SELECT count(*) FROM CKTypeTable WHERE ImgFile = ?"), {row.imgFile})
                .value(0)
                .toInt() == 0)
        QFile::remove(runPath_ + QStringLiteral("Image/") + pic);
    return 1;
}

int TemplateManager::cloneTemplate(int id, const AskText& ask) {
    Row row;
    if (!readRow(id, &row)) {
        gone();
        return 0;
    }
    // Returns 0 when the user cancels, keeps the same name, gives a name that cleans to nothing,
    // or gives one that already exists.
    const QString kind = row.firstName;
    const QString answer = ask(QStringLiteral("输入新模板名(15个汉字以内)："), row.describe);
    if (answer.isEmpty() || answer == row.describe) return 0;
    const QString name = cleanName(answer);
    if (name.isEmpty()) {
        sink_.inform(kBadName);
        return 0;
    }
    try {
        if (catalog_.CheckTypeExists(kind, name)) {
            sink_.inform(QStringLiteral("模板名字已经存在,请确认是否输入了重复的名字或该模版正被隐藏。"));
            return 0;
        }
        const QString code = Catalog::getTypeCodeByTypeName(kind);
        if (code.isEmpty()) throw CatalogError(QStringLiteral("没有找到模板的主类型编码:") + kind);
        const int newId = catalog_.loadMaxNewCheckTypeId().toInt();
        // The picture name joins the kind code and the new id. For example, code "SF" and id 57
        // give "SF57.jpg".
        const QString newFile = code + QString::number(newId) + QStringLiteral(".jpg");
        QSqlDatabase d = db_.db();
        QString why;
        const bool ok = db_.transaction(
            [&] {
                QSqlQuery q(d);
                // Checks again, inside the transaction, that the new id is still free before
                // inserting.
                if (!store::runBound(q, QStringLiteral("SELECT count(*) FROM CKTypeTable WHERE CheckTypeID = ?"),
                                     {newId}) ||
                    !q.next()) {
                    why = q.lastError().text();
                    return false;
                }
                if (q.value(0).toInt() > 0) {
                    why = QStringLiteral("模板已经存在，Id=%1").arg(newId);
                    return false;
                }
                // Copies the source row under the new id, file, kind and names. IsDefault is
                // forced to '0' so the clone never becomes a second default. Visibility, common
                // state, sizes and colours are copied from the source.
                if (!exec(d,
                          QStringLiteral(
                              "INSERT INTO CKTypeTable(CheckTypeID, ImgFile, TypeFirstName, TypeName, TypeDescribe, "
                              "IsDefault, XMove, YMove, THeight, TWidth, HVPrint, Visiable, CheckBoxs, ShowOrd, "
                              "IsCommon, PWidth, PHeight, InputBgColor, InputFtColor) "
                              "SELECT ?, ?, ?, ?, ?, '0', XMove, YMove, THeight, TWidth, HVPrint, Visiable, "
                              "CheckBoxs, ShowOrd, IsCommon, PWidth, PHeight, InputBgColor, InputFtColor "
                              "FROM CKTypeTable WHERE CheckTypeID = ?"),
                          {newId, newFile, kind, Catalog::fullName(kind, name), name, id}, &why))
                    return false;
                // A source with no controls undoes the whole clone.
                if (!store::runBound(q, QStringLiteral("SELECT count(*) FROM CKControl WHERE CheckTypeID = ?"),
                                     {id}) ||
                    !q.next() || q.value(0).toInt() == 0) {
                    why = QStringLiteral("找不到源模板细节数据，ID=%1").arg(id);
                    return false;
                }
                // ORDER BY ID inserts the controls in the source's order.
                return exec(d,
                            QStringLiteral(
                                "INSERT INTO CKControl(CheckTypeID, CtlName, CtlCName, CtlX, CtlY, CtlH, CtlW, CtlLH, "
                                "SrcX, SrcY, SrcH, SrcW, CtlFontName, CtlFontSize, BreakFontSize, CtlFontColor, Bold, "
                                "Italic, UnderLine, FitParam, BreakNum, ShowOrd, NeedShow, NeedPrint, CtlType, "
                                "InitValue, Align) "
                                "SELECT ?, CtlName, CtlCName, CtlX, CtlY, CtlH, CtlW, CtlLH, SrcX, SrcY, SrcH, SrcW, "
                                "CtlFontName, CtlFontSize, BreakFontSize, CtlFontColor, Bold, Italic, UnderLine, "
                                "FitParam, BreakNum, ShowOrd, NeedShow, NeedPrint, CtlType, InitValue, Align "
                                "FROM CKControl WHERE CheckTypeID = ? ORDER BY ID"),
                            {newId, id}, &why);
            },
            &why);
        // Turns a transaction failure into a CatalogError, so it gets the same message as catalog
        // errors.
        if (!ok) throw CatalogError(why);
        // The rows stand; a missing picture is reported, the template is usable.
        const QString dir = runPath_ + QStringLiteral("Image/");
        const QString src = dir + store::DataFolder::plainFileName(row.imgFile);
        // QFile::copy does not overwrite an existing file, so any old file with the new name is
        // removed first.
        QFile::remove(dir + newFile);
        QFile from(src);
        // A failed copy is reported, but the new id is still returned because the rows exist.
        if (!from.copy(dir + newFile)) {
            sink_.error(kChangeFailed + from.errorString() + QStringLiteral(" (") + src + u')');
            return newId;
        }
        sink_.inform(QStringLiteral("克隆模板成功，已新增一个同类模板~"), QStringLiteral("提示"));
        return newId;
    } catch (const CatalogError& e) {
        sink_.error(kChangeFailed + e.text());
        return 0;
    }
}

bool TemplateManager::renameTemplate(int id, const AskText& ask) {
    Row row;
    if (!readRow(id, &row)) {
        gone();
        return false;
    }
    const QString kind = row.firstName;
    QString current = row.typeName;
    // Strips the kind prefix and the first full-width parentheses to show only the description.
    // For example, "顺丰（新版）" with kind "顺丰" gives "（新版）", then "新版）", then "新版". When a parenthesis
    // is missing, removing at size() changes nothing.
    current.remove(0, current.startsWith(kind) ? kind.size() : 0);
    current.remove(current.indexOf(QStringLiteral("（")) >= 0 ? current.indexOf(QStringLiteral("（")) : current.size(), 1);
    current.remove(current.indexOf(QStringLiteral("）")) >= 0 ? current.indexOf(QStringLiteral("）")) : current.size(), 1);
    const QString answer = ask(QStringLiteral("输入新模板名(15个汉字以内):"), current);
    if (answer.isEmpty() || answer == current) return false;
    const QString name = cleanName(answer);
    if (name.isEmpty()) {
        sink_.inform(kBadName);
        return false;
    }
    try {
        if (catalog_.CheckTypeExists(kind, name)) {
            sink_.inform(QStringLiteral("模板名字已经存在,请确认是否输入了重复的名字或者改模版正被隐藏。"));
            return false;
        }
    } catch (const CatalogError& e) {
        sink_.error(kChangeFailed + e.text());
        return false;
    }
    QString why;
    // A single UPDATE, so it runs without a transaction. The description, kind and full name are
    // written together.
    if (!exec(db_.db(),
              QStringLiteral("UPDATE CKTypeTable SET TypeDescribe = ?, TypeFirstName = ?, TypeName = ? "
                             "WHERE CheckTypeID = ?"),
              {name, kind, Catalog::fullName(kind, name), id}, &why)) {
        sink_.error(kChangeFailed + why);
        return false;
    }
    sink_.inform(QStringLiteral("重名名成功~"));
    return true;
}

QString TemplateManager::picturePath(const QString& typeName) {
    // When several templates share a full name, the one with the lowest id is used.
    const QString file = store::DataFolder::plainFileName(store::queryTexts(
        db_.db(), QStringLiteral("SELECT ImgFile FROM CKTypeTable WHERE TypeName = ? ORDER BY CheckTypeID LIMIT 1"),
        {typeName}).value(0));
    if (file.isEmpty()) {
        sink_.inform(QStringLiteral("没有有效的图片文件~"));
        return {};
    }
    // The path is built without checking that the file exists.
    return runPath_ + QStringLiteral("Image/") + file;
}

}  // namespace templates
