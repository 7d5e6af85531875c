/*
 * Reads and edits the print layout of one receipt template kept in three tables: CKTypeTable for
 * the paper, CKControl for each printed item's position, size and font, and NameDict for labels,
 * test data and groups. setCheckTypeID must run first, because every query binds the template id
 * and kind name it stores. Each change first calls writable(), which refuses all writes once the
 * template row is gone, then runs inside recorder_.record with the rows it may touch, so it lands
 * on the undo stack. Undo and redo come back through undoApplied, and progress goes out on the
 * status signal.
 */
#include "design/print_layout_editor.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUndoStack>
#include <cmath>
#include <set>

#include "platform/message_sink.h"
#include "store/sql.h"

namespace design {

namespace {

const QString kCaption = QStringLiteral("提示");

templates::TemplateItem rowFrom(const QSqlRecord& r) {
    // Missing or NULL columns read as 0 or empty text.
    auto i = [&](const char* c) { return r.value(QString::fromLatin1(c)).toInt(); };
    auto t = [&](const char* c) { return r.value(QString::fromLatin1(c)).toString(); };
    templates::TemplateItem it;
    it.rowId = i("ID");
    it.templateId = i("CheckTypeID");
    it.name = t("CtlName");
    it.label = t("CtlCName");
    it.type = t("CtlType");
    it.x = i("CtlX");
    it.y = i("CtlY");
    it.w = i("CtlW");
    it.h = i("CtlH");
    it.lineHeight = i("CtlLH");
    it.srcX = i("SrcX");
    it.srcY = i("SrcY");
    it.srcW = i("SrcW");
    it.srcH = i("SrcH");
    // NeedShow and NeedPrint are true for any nonzero value, while Bold, Italic and UnderLine
    // below need a positive one.
    it.needShow = i("NeedShow") != 0;
    it.needPrint = i("NeedPrint") != 0;
    it.fontName = t("CtlFontName");
    it.fontSize = i("CtlFontSize");
    it.fontColor = t("CtlFontColor");
    it.breakFontSize = i("BreakFontSize");
    it.bold = i("Bold") > 0;
    it.italic = i("Italic") > 0;
    it.underline = i("UnderLine") > 0;
    it.fitParam = t("FitParam");
    it.breakNum = t("BreakNum");
    it.initValue = t("InitValue");
    it.showOrd = i("ShowOrd");
    it.align = t("Align");
    return it;
}

// Binds the kind name, then the template id; only items marked for printing in both tables come
// back. The NameDict columns carry an N alias because c.* already brings same-named columns such
// as ShowOrd. Callers append their own condition and ORDER BY after this text, keeping that bind
// order.
const QString kItemQuery = QStringLiteral(
    "SELECT c.*, n.CtlLabel AS NLabel, n.CtlData AS NData, n.Groups AS NGroups, "
    "n.ShowOrd AS NShowOrd FROM CKControl c JOIN NameDict n ON n.CtlName = c.CtlName "
    "AND n.CheckTypeName = ? AND n.PrintItem = 1 WHERE c.CheckTypeID = ? AND c.NeedPrint = 1");

DesignerItem itemFrom(const QSqlQuery& q) {
    DesignerItem d;
    const QSqlRecord r = q.record();
    d.row = rowFrom(r);
    d.label = r.value(QStringLiteral("NLabel")).toString();
    d.data = r.value(QStringLiteral("NData")).toString();
    d.groups = r.value(QStringLiteral("NGroups")).toString();
    d.showOrd = r.value(QStringLiteral("NShowOrd")).toInt();
    return d;
}

// Columns the designer writes; nothing else can be named.
bool isDesignerColumn(const QString& c) {
    static const std::set<QString> cols = {
        QStringLiteral("CtlX"),        QStringLiteral("CtlY"),        QStringLiteral("CtlW"),
        QStringLiteral("CtlH"),        QStringLiteral("CtlFontName"), QStringLiteral("CtlFontSize"),
        QStringLiteral("Bold"),        QStringLiteral("Italic"),      QStringLiteral("UnderLine"),
        QStringLiteral("BreakNum"),    QStringLiteral("BreakFontSize"), QStringLiteral("CtlLH"),
        QStringLiteral("FitParam"),    QStringLiteral("Align"),       QStringLiteral("InitValue")};
    return cols.count(c) > 0;
}

QString fieldColumn(PrintLayoutEditor::Field f) {
    using F = PrintLayoutEditor::Field;
    switch (f) {
    case F::X: return QStringLiteral("CtlX");
    case F::Y: return QStringLiteral("CtlY");
    case F::W: return QStringLiteral("CtlW");
    case F::H: return QStringLiteral("CtlH");
    case F::FontSize: return QStringLiteral("CtlFontSize");
    // BreakNum and FitParam are read as text by rowFrom, which is why setField writes those two
    // fields as strings.
    case F::BreakNum: return QStringLiteral("BreakNum");
    case F::BreakFontSize: return QStringLiteral("BreakFontSize");
    case F::LineHeight: return QStringLiteral("CtlLH");
    case F::AveWidth: return QStringLiteral("FitParam");
    }
    return {};
}

// A centimetre text with at most two decimals; empty when not a number.
std::optional<double> centimetres(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

QString DesignerItem::text() const {
    // A fixed initial value wins over the NameDict test data, which wins over the label; text of
    // spaces alone counts as empty for the first two.
    if (!row.initValue.trimmed().isEmpty()) return row.initValue;
    if (!data.trimmed().isEmpty()) return data;
    return label;
}

templates::TemplateItem DesignerItem::drawingRow() const {
    templates::TemplateItem r = row;
    bool ok = false;
    const int pitch = r.fitParam.trimmed().toInt(&ok);
    // Only a whole number above 25 is passed on: "30" stays, while "25", "0" or "abc" are cleared.
    // Only the returned copy changes, never the stored row.
    if (!ok || pitch <= 25) r.fitParam.clear();
    return r;
}

// Scales by 254 / 96 and rounds: 96 pixels give 254, and 100 pixels give 264.58, rounded to 265.
int screenPixelsToTenths(int pixels) { return int(std::lround(pixels * 254.0 / 96.0)); }

PrintLayoutEditor::PrintLayoutEditor(QSqlDatabase db, platform::MessageSink& sink, QUndoStack* undo,
                                     QObject* parent)
    : QObject(parent), db_(db), sink_(sink), undo_(undo),
      recorder_(db, undo, [this](bool ok, const QString& e) { undoApplied(ok, e); }) {}

bool PrintLayoutEditor::setCheckTypeID(int templateId) {
    templateId_ = templateId;
    kindName_.clear();
    fullName_.clear();
    // Clearing gone_ lets a newly chosen template be written again after an earlier one was found
    // missing.
    gone_ = false;
    QSqlQuery q(db_);
    if (store::runBound(q, QStringLiteral("SELECT TypeFirstName, TypeName FROM CKTypeTable WHERE CheckTypeID = ?"),
                        {templateId}) &&
        q.next()) {
        // Trimmed, so a kind name of spaces alone counts as not found; this name is then bound
        // into every NameDict query.
        kindName_ = q.value(0).toString().trimmed();
        fullName_ = q.value(1).toString();
    }
    if (kindName_.isEmpty()) {
        sink_.inform(QStringLiteral("没有找到对应的单据信息~"), kCaption);
        return false;
    }
    return true;
}

bool PrintLayoutEditor::templateExists() {
    QSqlQuery q(db_);
    if (!store::runBound(q, QStringLiteral("SELECT 1 FROM CKTypeTable WHERE CheckTypeID = ?"), {templateId_}))
        return true;  // a failing look-up is not proof of deletion; the write will report
    return q.next();
}

bool PrintLayoutEditor::writable() {
    // gone_ is sticky: the message and templateGone are emitted once, and every later write is
    // refused without querying again.
    if (gone_) return false;
    if (templateExists()) return true;
    gone_ = true;
    sink_.inform(QStringLiteral("该模板已被删除，设计窗口将关闭，未保存任何修改。"), kCaption);
    emit templateGone();
    return false;
}

DesignerPaper PrintLayoutEditor::loadPaper() {
    DesignerPaper p;
    QSqlQuery q(db_);
    if (!store::runBound(q, QStringLiteral("SELECT PWidth, PHeight, ImgFile FROM CKTypeTable WHERE CheckTypeID = ?"),
                         {templateId_})) {
        emit status(QStringLiteral("分组获取失败") + q.lastError().text());
        return p;
    }
    if (q.next()) {
        const int w = q.value(0).toInt(), h = q.value(1).toInt();
        // A width or height below 1 falls back to fixed defaults; when no row matches, the
        // DesignerPaper defaults are returned.
        p.width = w < 1 ? 2300 : w;
        p.height = h < 1 ? 1270 : h;
        p.imgFile = q.value(2).toString();
    }
    // paperHeight_ bounds the Y field in fieldRange; after a failed query it keeps its previous
    // value.
    paperHeight_ = p.height;
    return p;
}

std::vector<DesignerItem> PrintLayoutEditor::loadAllItems() {
    std::vector<DesignerItem> out;
    QSqlQuery q(db_);
    // Highest ShowOrd first, then row id, so of two rows with the same name the one kept is the
    // first in this order.
    if (!store::runBound(q, kItemQuery + QStringLiteral(" ORDER BY n.ShowOrd DESC, c.ID"),
                         {kindName_, templateId_})) {
        emit status(QStringLiteral("分组获取失败") + q.lastError().text());
        return out;
    }
    std::set<QString> seen;
    while (q.next()) {
        DesignerItem d = itemFrom(q);
        // A duplicate row or NameDict entry of the same item is drawn once.
        if (!seen.insert(d.row.name.toUpper()).second) continue;
        out.push_back(std::move(d));
    }
    // finish() releases the result set before the same connection runs the updates below.
    q.finish();
    // Sizes never set take the entry control's size, and keep it.
    for (DesignerItem& d : out) {
        // Width and height are filled independently; a zero size with no entry size (srcW or srcH
        // 0) stays 0.
        const bool fillW = d.row.w == 0 && d.row.srcW > 0;
        const bool fillH = d.row.h == 0 && d.row.srcH > 0;
        if (!fillW && !fillH) continue;
        if (fillW) d.row.w = screenPixelsToTenths(d.row.srcW);
        if (fillH) d.row.h = screenPixelsToTenths(d.row.srcH);
        QSqlQuery u(db_);
        // These writes go around the recorder, so they are not on the undo stack, and a failed
        // update is ignored; the filled size is returned either way.
        store::runBound(u, QStringLiteral("UPDATE CKControl SET CtlW = ?, CtlH = ? WHERE ID = ?"),
                        {d.row.w, d.row.h, d.row.rowId});
    }
    return out;
}

std::optional<DesignerItem> PrintLayoutEditor::loadItem(const QString& name) {
    QSqlQuery q(db_);
    // Binds kind name, template id, then name, in placeholder order. Unlike loadAllItems, the
    // filled sizes are not written back, and a zero entry size gives 0.
    if (!store::runBound(q, kItemQuery + QStringLiteral(" AND c.CtlName = ? ORDER BY c.ID LIMIT 1"),
                         {kindName_, templateId_, name}) ||
        !q.next())
        return std::nullopt;
    DesignerItem d = itemFrom(q);
    if (d.row.w == 0) d.row.w = screenPixelsToTenths(d.row.srcW);
    if (d.row.h == 0) d.row.h = screenPixelsToTenths(d.row.srcH);
    return d;
}

QString PrintLayoutEditor::itemLabel(const QString& name) {
    QSqlQuery q(db_);
    if (store::runBound(q, QStringLiteral("SELECT CtlLabel FROM NameDict WHERE CheckTypeName = ? AND CtlName = ? "
                                          "ORDER BY ID LIMIT 1"),
                        {kindName_, name}) &&
        q.next())
        return q.value(0).toString();
    // A name missing from NameDict, or a failed query, reads as 错误 rather than an empty label.
    return QStringLiteral("错误");
}

std::pair<int, int> PrintLayoutEditor::fieldRange(Field f) const {
    switch (f) {
    case Field::X:
    case Field::W:
    case Field::H: return {0, 3000};
    // With a paper height of 1270 the top offset may run from 0 to 1265.
    case Field::Y: return {0, paperHeight_ - 5};
    case Field::FontSize:
    case Field::BreakFontSize: return {6, 20};
    case Field::BreakNum: return {1, 200};
    case Field::LineHeight: return {25, 200};
    case Field::AveWidth: return {20, 200};
    }
    return {0, 0};
}

QString PrintLayoutEditor::fieldCaption(Field f) {
    switch (f) {
    case Field::X: return QStringLiteral("距左");
    case Field::Y: return QStringLiteral("距顶");
    case Field::W: return QStringLiteral("区域宽");
    case Field::H: return QStringLiteral("区域高");
    case Field::FontSize: return QStringLiteral("字号");
    case Field::BreakNum: return QStringLiteral("换行字数");
    case Field::BreakFontSize: return QStringLiteral("换行字号");
    case Field::LineHeight: return QStringLiteral("行高");
    case Field::AveWidth: return QStringLiteral("字宽");
    }
    return {};
}

bool PrintLayoutEditor::setField(const QString& name, Field f, int value) {
    const auto [lo, hi] = fieldRange(f);
    // Both bounds are inclusive: font sizes 6 and 20 pass, and 21 is refused with the caption and
    // range in the message.
    if (value < lo || value > hi) {
        sink_.error(QStringLiteral("%1必须在%2到%3之间，未保存！").arg(fieldCaption(f)).arg(lo).arg(hi), kCaption);
        return false;
    }
    const bool text = f == Field::BreakNum || f == Field::AveWidth;
    return writeColumn(name, fieldColumn(f), text ? QVariant(QString::number(value)) : QVariant(value));
}

std::vector<RowScope> PrintLayoutEditor::controlScope(const QStringList& names) const {
    // Values run template id first, then the names, matching the placeholders; the recorder is
    // given the CKControl rows, keyed by ID, that this condition selects.
    QVariantList values{templateId_};
    for (const QString& n : names) values << n;
    return {{QStringLiteral("CKControl"), QStringLiteral("ID"),
             QStringLiteral("CheckTypeID = ? AND CtlName IN (%1)").arg(inList(int(names.size()))), values}};
}

QString PrintLayoutEditor::inList(int n) const {
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    // Three names give ?,?,?; with no names the list is NULL, so IN (NULL) stays valid SQL and
    // matches no row.
    return marks.isEmpty() ? QStringLiteral("NULL") : marks.join(QLatin1Char(','));
}

void PrintLayoutEditor::undoApplied(bool ok, const QString& error) {
    // Both signals are emitted even when reapplying failed, so views reload whatever the database
    // now holds; itemsChanged gets an empty name list.
    if (!ok) sink_.error(QStringLiteral("保存错误") + error, kCaption);
    emit paperChanged();
    emit itemsChanged({});
}

bool PrintLayoutEditor::writeColumn(const QString& name, const QString& column, const QVariant& value) {
    if (!isDesignerColumn(column) || !writable()) return false;
    bool ok = false;
    recorder_.record(name + QStringLiteral(":") + column, controlScope({name}), [&] {
        QSqlQuery q(db_);
        if (!store::runBound(q, QStringLiteral("SELECT ID, %1 FROM CKControl WHERE CheckTypeID = ? AND CtlName = ?").arg(column),
                             {templateId_, name})) {
            sink_.error(QStringLiteral("保存错误") + q.lastError().text(), kCaption);
            return false;
        }
        std::vector<std::pair<int, QString>> rows;
        while (q.next()) rows.emplace_back(q.value(0).toInt(), q.value(1).toString());
        // More than one CKControl row for a name is refused rather than updating them all; no row
        // at all is reported only on the status line.
        if (rows.size() > 1) {
            sink_.error(QStringLiteral("保存出错,同一个项目多条记录=！") + name + QStringLiteral(",") +
                            QString::number(templateId_),
                        kCaption);
            return false;
        }
        if (rows.empty()) {
            emit status(name + QStringLiteral("没有打印设置记录，未保存！"));
            return false;
        }
        // Compared as text, so an int 120 equals a stored "120"; an unchanged value skips the
        // UPDATE but still reports success.
        if (rows[0].second != value.toString()) {
            QSqlQuery u(db_);
            if (!store::runBound(u, QStringLiteral("UPDATE CKControl SET %1 = ? WHERE ID = ?").arg(column),
                                 {value, rows[0].first})) {
                sink_.error(QStringLiteral("保存错误") + u.lastError().text(), kCaption);
                return false;
            }
        }
        emit status(name + QStringLiteral(":") + column + QStringLiteral("=") + value.toString() +
                    QStringLiteral("属性保存成功~"));
        ok = true;
        return true;
    });
    return ok;
}

bool PrintLayoutEditor::saveGeometry(const QString& name, int x, int y, int w, int h) {
    if (!writable()) return false;
    bool ok = true;
    // One undo step for the four columns.
    QUndoStack* stack = undo_;
    // A macro makes the four recorded writes undo as one step; without a stack they are recorded
    // one by one.
    if (stack) stack->beginMacro(name + QStringLiteral(" 位置"));
    // writeColumn is called before && ok, so one failed column does not stop the rest; the result
    // is false if any of the four failed.
    ok = writeColumn(name, QStringLiteral("CtlY"), y) && ok;
    ok = writeColumn(name, QStringLiteral("CtlX"), x) && ok;
    ok = writeColumn(name, QStringLiteral("CtlW"), w) && ok;
    ok = writeColumn(name, QStringLiteral("CtlH"), h) && ok;
    if (stack) stack->endMacro();
    return ok;
}

bool PrintLayoutEditor::moveItems(const QStringList& names, int dx, int dy) {
    if (names.isEmpty() || !writable()) return false;
    bool ok = true;
    // dx and dy are added to the stored values, so every name moves by the same offset from
    // wherever it is.
    recorder_.record(QStringLiteral("移动"), controlScope(names), [&] {
        for (const QString& n : names) {
            QSqlQuery u(db_);
            const QString sql = QStringLiteral("UPDATE CKControl SET CtlX = CtlX + ?, CtlY = CtlY + ? "
                                               "WHERE CheckTypeID = ? AND CtlName = ?");
            if (!store::runBound(u, sql, {dx, dy, templateId_, n})) {
                sink_.error(QStringLiteral("移动项目,修改错误！") + u.lastError().text(), kCaption);
                ok = false;
                // A failed query aborts the step, while a name matching other than one row is
                // reported and the remaining names still move.
                return false;
            }
            if (u.numRowsAffected() != 1) {
                sink_.error(QStringLiteral("修改错误！") + sql + QStringLiteral(" [") + n + QStringLiteral("]"), kCaption);
                ok = false;
            }
        }
        return ok;
    });
    return ok;
}

std::optional<int> PrintLayoutEditor::aggregate(const QString& fn, const QString& column, const QStringList& names) {
    QVariantList values{templateId_};
    for (const QString& n : names) values << n;
    QSqlQuery q(db_);
    // fn and column are spliced into the SQL text; batch passes only MIN or MAX and fixed column
    // names. An aggregate always yields a row, and a NULL result, when no name matches, reads as
    // 0.
    if (!store::runBound(q, QStringLiteral("SELECT %1(%2) FROM CKControl WHERE CheckTypeID = ? AND CtlName IN (%3)")
                                .arg(fn, column, inList(int(names.size()))),
                         values) ||
        !q.next()) {
        emit status(QStringLiteral("Error:") + q.lastError().text());
        return std::nullopt;
    }
    return q.value(0).toInt();
}

int PrintLayoutEditor::batch(Batch op, const QStringList& names, int step, int fontSize, const QString& fontName) {
    if (names.isEmpty() || !writable()) return 0;
    QString column, text;
    std::optional<QVariant> value;
    int delta = 0;
    auto extreme = [&](const char* fn, const char* col, int fallback) -> bool {
        const auto v = aggregate(QString::fromLatin1(fn), QString::fromLatin1(col), names);
        if (!v) return false;
        // A positive fallback replaces a result of 0 or less: if every selected width is 0,
        // WidestWidth sets 120. The alignments pass 0 and use the result as it is.
        value = (fallback > 0 && *v <= 0) ? fallback : *v;
        column = QString::fromLatin1(col);
        return true;
    };
    bool ready = true;
    switch (op) {
    case Batch::AlignLeft: ready = extreme("MIN", "CtlX", 0); text = QStringLiteral("批量修改最左对齐成功！"); break;
    case Batch::AlignRight: ready = extreme("MAX", "CtlX", 0); text = QStringLiteral("批量修改最右对齐成功！"); break;
    case Batch::AlignTop: ready = extreme("MIN", "CtlY", 0); text = QStringLiteral("批量修改距最顶对齐成功！"); break;
    case Batch::AlignBottom: ready = extreme("MAX", "CtlY", 0); text = QStringLiteral("批量修改距最底对齐成功！"); break;
    case Batch::WidestWidth: ready = extreme("MAX", "CtlW", 120); text = QStringLiteral("批量修改等量宽度（最宽）成功！"); break;
    case Batch::HighestHeight: ready = extreme("MAX", "CtlH", 40); text = QStringLiteral("批量修改等量高度（最高）成功！"); break;
    // Every message is written after the affected count, so those beginning with 个 read as, for
    // example, 3个批量减宽成功！.
    case Batch::NarrowestWidth: ready = extreme("MIN", "CtlW", 35); text = QStringLiteral("个批量修改等量宽度(最窄)成功！"); break;
    case Batch::LowestHeight: ready = extreme("MIN", "CtlH", 40); text = QStringLiteral("个批量修改等量高度(最矮)成功！"); break;
    // The relative operations set no value, only a delta, so the update below adds to or subtracts
    // from the stored size.
    case Batch::Widen: column = QStringLiteral("CtlW"); delta = step; text = QStringLiteral("个批量加宽成功！"); break;
    case Batch::Narrow: column = QStringLiteral("CtlW"); delta = -step; text = QStringLiteral("个批量减宽成功！"); break;
    case Batch::Heighten: column = QStringLiteral("CtlH"); delta = step; text = QStringLiteral("个批量加高成功！"); break;
    case Batch::Shorten: column = QStringLiteral("CtlH"); delta = -step; text = QStringLiteral("个批量减高成功！"); break;
    case Batch::FontSize:
        column = QStringLiteral("CtlFontSize");
        value = fontSize;
        text = QStringLiteral("修改字号（字体大小）成功！");
        break;
    case Batch::FontName:
        if (fontName.trimmed().isEmpty()) {
            emit status(QStringLiteral("字体必须选择"));
            return 0;
        }
        column = QStringLiteral("CtlFontName");
        value = fontName;
        text = QStringLiteral("修改字体成功！！");
        break;
    }
    // A failed MIN or MAX query leaves nothing to write; its error is already on the status line.
    if (!ready) return 0;
    int count = 0;
    QStringList refused;
    recorder_.record(text, controlScope(names), [&] {
        for (const QString& n : names) {
            QSqlQuery u(db_);
            bool ran;
            // A set value is written as it stands to each name; otherwise the step is added or,
            // when shrinking, subtracted.
            if (value) {
                ran = store::runBound(u, QStringLiteral("UPDATE CKControl SET %1 = ? WHERE CheckTypeID = ? AND CtlName = ?").arg(column),
                                      {*value, templateId_, n});
            } else if (delta < 0) {
                // Narrowing only where the box is wider than the step.
                ran = store::runBound(u, QStringLiteral("UPDATE CKControl SET %1 = %1 - ? WHERE CheckTypeID = ? AND CtlName = ? AND %1 > ?").arg(column),
                                      {-delta, templateId_, n, -delta});
            } else {
                ran = store::runBound(u, QStringLiteral("UPDATE CKControl SET %1 = %1 + ? WHERE CheckTypeID = ? AND CtlName = ?").arg(column),
                                      {delta, templateId_, n});
            }
            if (!ran) {
                emit status(QStringLiteral("Error:") + u.lastError().text());
                return false;
            }
            const int changed = u.numRowsAffected();
            count += std::max(changed, 0);
            // Only relative changes list names that matched no row: with step 10, a box 8 wide is
            // left alone and listed here. count adds the rows actually changed, ignoring a -1 from
            // the driver.
            if (changed < 1 && !value) refused << n + QStringLiteral("的") + column + QStringLiteral("更新失败！");
        }
        return true;
    });
    // Refusals and the total go out only after the recorded step has finished.
    for (const QString& r : refused) emit status(r);
    emit status(count == 0 ? QStringLiteral("影响了0个项目！") : QString::number(count) + text);
    return count;
}

int PrintLayoutEditor::distribute(const QStringList& names, Axis axis, int increment) {
    // Fewer than two names leaves nothing to spread.
    if (names.size() < 2 || !writable()) return 0;
    const QString column = axis == Axis::Horizontal ? QStringLiteral("CtlX") : QStringLiteral("CtlY");
    QSqlQuery q(db_);
    if (!store::runBound(q, QStringLiteral("SELECT %1 FROM CKControl WHERE CheckTypeID = ? AND CtlName = ? ORDER BY ID LIMIT 1").arg(column),
                         {templateId_, names.first()})) {
        emit status(QStringLiteral("Error:") + q.lastError().text());
        return 0;
    }
    if (!q.next()) {
        emit status(axis == Axis::Horizontal ? QStringLiteral("没有找到第一个项目的距左参数,中断分布动作！")
                                             : QStringLiteral("没有找到第一个项目的距顶参数,中断分布动作！"));
        return 0;
    }
    // The first name is the anchor and is not moved; with base 100 and increment 50 the second
    // goes to 150 and the third to 200. Names are placed in list order, not by their current
    // positions.
    const int base = q.value(0).toInt();
    // Released before the updates run on the same connection.
    q.finish();
    int count = 0;
    recorder_.record(QStringLiteral("分布"), controlScope(names), [&] {
        for (int i = 1; i < names.size(); ++i) {
            QSqlQuery u(db_);
            if (!store::runBound(u, QStringLiteral("UPDATE CKControl SET %1 = ? WHERE CheckTypeID = ? AND CtlName = ?").arg(column),
                                 {base + i * increment, templateId_, names[i]})) {
                emit status(QStringLiteral("Error:") + u.lastError().text());
                return false;
            }
            count += std::max(u.numRowsAffected(), 0);
        }
        return true;
    });
    emit status(count == 0 ? QStringLiteral("影响了0个项目！") : QString::number(count) + QStringLiteral("个等宽分布修改成功！"));
    return count;
}

bool PrintLayoutEditor::savePaper(const QString& widthCm, const QString& heightCm) {
    const auto w = centimetres(widthCm);
    const auto h = centimetres(heightCm);
    if (!w || !h || *w <= 0 || *h <= 0) {
        sink_.error(QStringLiteral("失败，票据的宽和高必须是大于0的数字（厘米）。"), kCaption);
        return false;
    }
    // The limits are checked in tenths after rounding: 32.0 gives 320 and passes, while 32.1 gives
    // 321 and is refused.
    if (std::lround(*h * 10) > 320) {
        sink_.error(QStringLiteral("失败，票据最高不能大于32厘米。"), kCaption);
        return false;
    }
    if (std::lround(*w * 10) > 300) {
        sink_.error(QStringLiteral("失败，票据最宽不能大于30厘米。"), kCaption);
        return false;
    }
    if (!writable()) return false;
    // Stored in hundredths of a centimetre: 21.5 becomes 2150.
    const int pw = int(std::lround(*w * 100)), ph = int(std::lround(*h * 100));
    bool ok = false;
    // The recorder is given only this template's CKTypeTable row.
    recorder_.record(QStringLiteral("票据尺寸"),
                     {{QStringLiteral("CKTypeTable"), QStringLiteral("CheckTypeID"), QStringLiteral("CheckTypeID = ?"), {templateId_}}},
                     [&] {
                         QSqlQuery u(db_);
                         ok = store::runBound(u, QStringLiteral("UPDATE CKTypeTable SET PWidth = ?, PHeight = ? WHERE CheckTypeID = ?"),
                                              {pw, ph, templateId_});
                         if (!ok) sink_.error(QStringLiteral("保存错误") + u.lastError().text(), kCaption);
                         return ok;
                     });
    if (ok) {
        // The new height bounds the Y field at once, without reloading the paper.
        paperHeight_ = ph;
        sink_.inform(QStringLiteral("底图实际长和宽保存成功！"), kCaption);
    }
    return ok;
}

bool PrintLayoutEditor::updateTestData(const QString& name, const QString& text) {
    if (!writable()) return false;
    bool ok = false;
    // Scoped to the NameDict rows of this kind and name, the same rows the update below touches.
    recorder_.record(QStringLiteral("测试值"),
                     {{QStringLiteral("NameDict"), QStringLiteral("ID"), QStringLiteral("CheckTypeName = ? AND CtlName = ?"), {kindName_, name}}},
                     [&] {
                         QSqlQuery u(db_);
                         if (!store::runBound(u, QStringLiteral("UPDATE NameDict SET CtlData = ? WHERE CheckTypeName = ? AND CtlName = ?"),
                                              {text.trimmed(), kindName_, name})) {
                             sink_.error(QStringLiteral("更新失败！") + u.lastError().text(), kCaption);
                             return false;
                         }
                         // Only exactly one updated row counts as success; zero or several reach
                         // the status line only, and the step still ends as recorded.
                         if (u.numRowsAffected() == 1) {
                             sink_.inform(QStringLiteral("更新成功！"), kCaption);
                             ok = true;
                         } else {
                             emit status(QStringLiteral("测试值更新失败.没有有效的行！"));
                         }
                         return ok;
                     });
    return ok;
}

QStringList PrintLayoutEditor::groups() {
    // Groups that are NULL or empty are left out, and each name appears once, sorted.
    return store::queryTexts(db_, QStringLiteral("SELECT DISTINCT Groups FROM NameDict WHERE CheckTypeName = ? "
                                                 "AND Groups IS NOT NULL AND Groups <> '' ORDER BY Groups"),
                             {kindName_});
}

QStringList PrintLayoutEditor::itemsOfGroup(const QString& text) {
    QStringList out;
    QSqlQuery q(db_);
    const QString t = text.trimmed();
    bool ran;
    // With an asterisk the text is matched against every label of this kind, not against Groups:
    // 单*号 becomes the escaped parts joined by .*, anchored to the whole label. Each hit reads
    // label=name.
    if (t.contains(u'*')) {
        // "*" stands for any characters; every other character is itself.
        QString pattern;
        for (const QString& part : t.split(u'*')) pattern += QRegularExpression::escape(part) + QStringLiteral(".*");
        // Drops the .* added after the last part; a trailing asterisk still ends the pattern with
        // .*, from the empty final part.
        pattern.chop(2);
        ran = store::runBound(q, QStringLiteral("SELECT CtlLabel, CtlName FROM NameDict WHERE CheckTypeName = ? ORDER BY ShowOrd, ID"),
                              {kindName_});
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        while (ran && q.next())
            if (re.match(q.value(0).toString()).hasMatch())
                out << q.value(0).toString() + QStringLiteral("=") + q.value(1).toString();
        return out;
    }
    // Without an asterisk the trimmed text must equal a group name exactly.
    ran = store::runBound(q, QStringLiteral("SELECT CtlLabel, CtlName FROM NameDict WHERE CheckTypeName = ? AND Groups = ? ORDER BY ShowOrd, ID"),
                          {kindName_, t});
    while (ran && q.next()) out << q.value(0).toString() + QStringLiteral("=") + q.value(1).toString();
    return out;
}

}  // namespace design
