/*
 * Adds, renames and deletes the province and city rows of DMTable2 whose kind is the fixed
 * province-city tag. Each operation trims its input and runs a prepared statement. It then checks
 * the outcome with exists() rather than relying on the statement alone. Every outcome is reported
 * through the MessageSink, except the silent refusal in remove.
 */
#include "shell/province_editor.h"

#include <QSqlQuery>

#include "platform/message_sink.h"
#include "store/database.h"

namespace shell {

namespace {
const QString kKind = QStringLiteral("省市");
// Formats a pair as a quoted "province--city" for the messages.
QString pair(const QString& p, const QString& c) { return u'"' + p + QStringLiteral("--") + c + u'"'; }
}  // namespace

bool ProvinceEditor::exists(const QString& province, const QString& city) const {
    QSqlQuery q(db_.db());
    // Both sides are trimmed, the stored columns by SQL trim and the inputs by trimmed(), so rows
    // saved with surrounding spaces still match.
    q.prepare(QStringLiteral("SELECT 1 FROM DMTable2 WHERE \"类型\" = ? AND trim(\"一级代码\") = ? "
                             "AND trim(\"二级代码\") = ?"));
    q.addBindValue(kKind);
    q.addBindValue(province.trimmed());
    q.addBindValue(city.trimmed());
    return q.exec() && q.next();
}

ProvinceEditor::Result ProvinceEditor::add(const QString& provinceIn, const QString& cityIn) {
    const QString province = provinceIn.trimmed();
    const QString city = cityIn.trimmed();
    if (province.isEmpty() || city.isEmpty()) {
        sink_.inform(QStringLiteral("省和市输入不能为空！"));
        return Result::Refused;
    }
    // Duplicates are refused before the insert, and the re-check after the insert confirms that
    // the new row can now be found.
    if (exists(province, city)) {
        sink_.inform(pair(province, city) + QStringLiteral(" 已经存在，不需要添加！"));
        return Result::Exists;
    }
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("INSERT INTO DMTable2(\"类型\", \"一级代码\", \"二级代码\") VALUES(?, ?, ?)"));
    q.addBindValue(kKind);
    q.addBindValue(province);
    q.addBindValue(city);
    if (!q.exec() || !exists(province, city)) {
        sink_.error(QStringLiteral("意外错误！插入数据失败！"));
        return Result::Failed;
    }
    sink_.inform(pair(province, city) + QStringLiteral("代码添加成功！"));
    return Result::Done;
}

ProvinceEditor::Result ProvinceEditor::change(const QString& selectedProvince,
                                              const QString& selectedCity,
                                              const QString& newProvince, const QString& newCityIn) {
    if (selectedCity.trimmed().isEmpty()) {
        sink_.inform(QStringLiteral("请先选中要修改的市(县)！"), QStringLiteral("提示"));
        return Result::Refused;
    }
    const QString newCity = newCityIn.trimmed();
    if (newProvince.trimmed().isEmpty() || newCity.isEmpty()) {
        sink_.inform(QStringLiteral("省和市输入不能为空！"));
        return Result::Refused;
    }
    QSqlQuery q(db_.db());
    // Only the city column is written, within the selected province. Success means the new city is
    // found under that same province.
    q.prepare(QStringLiteral("UPDATE DMTable2 SET \"二级代码\" = ? WHERE \"类型\" = ? AND "
                             "trim(\"一级代码\") = ? AND trim(\"二级代码\") = ?"));
    q.addBindValue(newCity);
    q.addBindValue(kKind);
    q.addBindValue(selectedProvince.trimmed());
    q.addBindValue(selectedCity.trimmed());
    if (q.exec() && exists(selectedProvince, newCity)) {
        sink_.inform(QStringLiteral("修改成功！"));
        return Result::Done;
    }
    sink_.error(QStringLiteral("修改失败！"));
    return Result::Failed;
}

ProvinceEditor::Result ProvinceEditor::remove(const QString& selectedProvince,
                                              const QString& selectedCity) {
    // Nothing selected: nothing to delete.
    if (selectedProvince.trimmed().isEmpty() || selectedCity.trimmed().isEmpty()) return Result::Refused;
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("DELETE FROM DMTable2 WHERE \"类型\" = ? AND trim(\"一级代码\") = ? AND "
                             "trim(\"二级代码\") = ?"));
    q.addBindValue(kKind);
    q.addBindValue(selectedProvince.trimmed());
    q.addBindValue(selectedCity.trimmed());
    // Success means the pair can no longer be found after the delete.
    if (q.exec() && !exists(selectedProvince, selectedCity)) {
        sink_.inform(QStringLiteral("删除成功！"));
        return Result::Done;
    }
    sink_.error(QStringLiteral("删除失败！"));
    return Result::Failed;
}

}  // namespace shell
