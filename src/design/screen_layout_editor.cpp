/*
 * Moves the on-screen place, visibility, default value and font of a template's item controls
 * between the design window and their CKControl rows, and keeps the template's check-item titles
 * in CKTypeTable. keyStep and cleanCheckItemTitles are pure helpers with no database access.
 * ScreenLayoutEditor works on whatever template id setTemplate last set. Each of its writes goes
 * through the ChangeRecorder with a scope covering the rows touched, so it becomes one undo step;
 * undo or redo of such a step comes back as the rowsRestored signal. runMaintenanceStatement
 * stands apart: it copies the database to a file before running one free-form statement.
 */
#include "design/screen_layout_editor.h"

#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUndoStack>

#include "store/sql.h"

namespace design {

// Each coordinate is clamped on its own, so an oversize width does not move x; for example (2, 3,
// 1500, 200) becomes (5, 5, 1000, 120).
QRect ScreenFieldRanges::clamp(const QRect& r) {
    return QRect(std::clamp(r.x(), minX, maxX), std::clamp(r.y(), minY, maxY),
                 std::clamp(r.width(), minW, maxW), std::clamp(r.height(), minH, maxH));
}

// Starts from the unchanged rect with handled false, which is what any non-arrow key, or an arrow
// with neither modifier, returns.
KeyStep keyStep(const QRect& rect, int key, bool ctrl, bool shift, const QSize& picture) {
    KeyStep s{rect, QString(), false};
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down) return s;
    if (ctrl) {
        const int d = shift ? 10 : 1;
        QString what;
        switch (key) {
        case Qt::Key_Left:
            // Moves clamp the top-left corner, not the far edge. At x 15, Ctrl+Shift+Left gives
            // max(5, 10) = 10; at x 295 in a 300-wide picture, Ctrl+Right gives min(296, 290) =
            // 290.
            s.rect.moveLeft(std::max(rect.x() - d, 10));
            what = QStringLiteral("左移了");
            break;
        case Qt::Key_Up:
            s.rect.moveTop(std::max(rect.y() - d, 10));
            what = QStringLiteral("上移了");
            break;
        case Qt::Key_Right:
            s.rect.moveLeft(std::min(rect.x() + d, picture.width() - 10));
            what = QStringLiteral("右移了");
            break;
        default:
            s.rect.moveTop(std::min(rect.y() + d, picture.height() - 10));
            what = QStringLiteral("下移了");
            break;
        }
        // The longer hint about Ctrl+Shift is added only for one-pixel steps.
        s.message = what + QString::number(d) + QStringLiteral("像素") +
                    (d == 1 ? QStringLiteral("(Ctrl+Shift+方向键：可更快的移动),移动后不要忘记修正打印距左距顶参数，否则不会影响打印效果哦。")
                            : QStringLiteral("移动后不要忘记修正打印距左距顶参数，否则不会影响打印效果哦。"));
        s.handled = true;
        return s;
    }
    // Ctrl is checked first, so Ctrl+Shift moves and never resizes; a resize keeps the top-left
    // fixed and leaves message empty.
    if (shift) {
        switch (key) {
        case Qt::Key_Left: s.rect.setWidth(std::max(rect.width() - 1, 1)); break;
        case Qt::Key_Right: s.rect.setWidth(rect.width() + 1); break;
        case Qt::Key_Up: s.rect.setHeight(std::max(rect.height() - 1, 1)); break;
        default: s.rect.setHeight(rect.height() + 1); break;
        }
        s.handled = true;
    }
    return s;
}

// Trimming comes first and then every remaining blank, inner ones included, is dropped: " （A）, B，C
// " becomes "A,B，C" and then "A,B,C".
QString cleanCheckItemTitles(const QString& text) {
    QString t = text.trimmed();
    for (const QString& bad : {QStringLiteral("("), QStringLiteral(")"), QStringLiteral("（"), QStringLiteral("）"),
                               QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("*"), QStringLiteral("?")})
        t.remove(bad);
    QString out;
    for (QChar c : t)
        if (!c.isSpace()) out += c;
    out.replace(QStringLiteral("，"), QStringLiteral(","));
    return out;
}

ScreenLayoutEditor::ScreenLayoutEditor(QSqlDatabase db, QUndoStack* undo, QObject* parent)
    : QObject(parent), db_(db), recorder_(db, undo, [this](bool ok, const QString& e) { emit rowsRestored(ok, e); }) {}

// A failed query counts as the template still existing, so only a successful lookup that finds no
// row makes saveItem answer Gone.
bool ScreenLayoutEditor::templateExists() {
    QSqlQuery q(db_);
    if (!store::runBound(q, QStringLiteral("SELECT 1 FROM CKTypeTable WHERE CheckTypeID = ?"), {templateId_})) return true;
    return q.next();
}

// Names match case-insensitively and rows come in ID order, so with duplicates the lowest ID fills
// the result while count gets every match. A query error leaves count at 0, sets error and returns
// nothing.
std::optional<ScreenRow> ScreenLayoutEditor::readRow(const QString& name, int* count, QString* error) {
    if (count) *count = 0;
    QSqlQuery q(db_);
    if (!store::runBound(q, QStringLiteral("SELECT * FROM CKControl WHERE CheckTypeID = ? AND upper(CtlName) = upper(?) ORDER BY ID"),
                         {templateId_, name})) {
        if (error) *error = q.lastError().text();
        return std::nullopt;
    }
    std::optional<ScreenRow> first;
    int n = 0;
    while (q.next()) {
        ++n;
        if (first) continue;
        const QSqlRecord r = q.record();
        auto i = [&](const char* c) { return r.value(QString::fromLatin1(c)).toInt(); };
        ScreenRow s;
        s.rowId = i("ID");
        s.type = r.value(QStringLiteral("CtlType")).toString();
        int w = i("SrcW"), h = i("SrcH");
        // For example, a LINE stored with CtlW 200, CtlH 1 and Bold 1 is horizontal, so it keeps
        // SrcW as its width and shows height Bold + 1 = 2. The result then goes through the same
        // clamp as any other row.
        if (s.type.compare(QLatin1String("LINE"), Qt::CaseInsensitive) == 0) {
            // A line shows its thickness across and its stored length along.
            if (i("CtlH") < i("CtlW"))
                h = i("Bold") + 1;
            else
                w = i("Bold") + 1;
        }
        s.fields = ScreenFieldRanges::clamp(QRect(i("SrcX"), i("SrcY"), w, h));
        s.shown = i("NeedShow") > 0;
        s.initValue = r.value(QStringLiteral("InitValue")).toString();
        s.fontName = r.value(QStringLiteral("CtlFontName")).toString();
        s.fontSize = i("CtlFontSize");
        s.bold = i("Bold") > 0;
        s.italic = i("Italic") > 0;
        s.underline = i("UnderLine") > 0;
        first = s;
    }
    if (count) *count = n;
    return first;
}

QString ScreenLayoutEditor::newRowType(const ScreenItem& item) {
    const QString n = item.name.toUpper();
    // The order matters: the two fixed shape names are checked first, then DEFCHECK before LINE,
    // so a name holding both words becomes CHECKBOX.
    if (n == QLatin1String("SHPHKR") || n == QLatin1String("SHPSKR")) return QStringLiteral("SHAPE");
    if (n.contains(QLatin1String("DEFCHECK"))) return QStringLiteral("CHECKBOX");
    if (n.contains(QLatin1String("LINE"))) return QStringLiteral("LINE");
    return QStringLiteral("TEXT");
}

QString ScreenLayoutEditor::newRowTitle(const ScreenItem& item, const QString& chosenLabel) {
    // An empty kind type counts as TEXT. The plain kinds listed take the item's label, CHECKBOX
    // takes a prefixed caption, and any other kind takes chosenLabel. When chosenLabel is empty,
    // which it always is from saveItem, that kind gets the literal text NULL.
    const QString t = item.kindType.isEmpty() ? QStringLiteral("TEXT") : item.kindType.toUpper();
    if (t == QLatin1String("CHECKBOX")) return QStringLiteral("勾选-") + item.caption;
    if (t == QLatin1String("TEXT") || t == QLatin1String("SHAPE") || t == QLatin1String("LINE") ||
        t == QLatin1String("MEMO"))
        return item.label;
    return chosenLabel.isEmpty() ? QStringLiteral("NULL") : chosenLabel;
}

// The checks run in order. A vanished template gives Gone before anything is read, a failed lookup
// gives Failed with the database's text, and more than one matching row gives Duplicate without
// any write.
ScreenLayoutEditor::Save ScreenLayoutEditor::saveItem(const ScreenItem& item, QString* error) {
    if (!templateExists()) return Save::Gone;
    const QString name = item.name.toUpper();
    int count = 0;
    QString why;
    readRow(name, &count, &why);
    if (!why.isEmpty()) {
        if (error) *error = why;
        return Save::Failed;
    }
    if (count > 1) return Save::Duplicate;
    const QRect r = ScreenFieldRanges::clamp(item.rect);
    // One flag feeds both NeedPrint and NeedShow, so hiding an item also stops it printing.
    const QString flag = item.hidden ? QStringLiteral("0") : QStringLiteral("1");
    const QVariantList values{r.x(), r.y(), r.width(), r.height(), flag, flag, item.fontName,
                              item.fontSize, item.defaultValue.trimmed(),
                              item.bold ? QStringLiteral("1") : QStringLiteral("0"),
                              item.italic ? QStringLiteral("1") : QStringLiteral("0"),
                              item.underline ? QStringLiteral("1") : QStringLiteral("0")};
    // result stays Failed if the change lambda never runs.
    Save result = Save::Failed;
    // The scope selects the same rows the UPDATE targets, so an inserted row shows up in the
    // second capture and its undo step can remove it again.
    const RowScope scope{QStringLiteral("CKControl"), QStringLiteral("ID"),
                         QStringLiteral("CheckTypeID = ? AND upper(CtlName) = ?"), {templateId_, name}};
    recorder_.record(item.label, {scope}, [&] {
        QSqlQuery q(db_);
        bool ok;
        // count is 0 or 1 here. A count of 1 updates the existing row; 0 inserts a new row whose
        // CtlCName and CtlType come from newRowTitle and newRowType.
        if (count == 1) {
            QVariantList v = values;
            v << templateId_ << name;
            ok = store::runBound(q, QStringLiteral("UPDATE CKControl SET SrcX = ?, SrcY = ?, SrcW = ?, SrcH = ?, NeedPrint = ?, "
                                                   "NeedShow = ?, CtlFontName = ?, CtlFontSize = ?, InitValue = ?, Bold = ?, "
                                                   "Italic = ?, UnderLine = ? WHERE CheckTypeID = ? AND upper(CtlName) = ?"),
                                 v);
            result = Save::Updated;
        } else {
            QVariantList v{templateId_, name, newRowTitle(item, QString()), newRowType(item)};
            v << values;
            ok = store::runBound(q, QStringLiteral("INSERT INTO CKControl (CheckTypeID, CtlName, CtlCName, CtlType, SrcX, SrcY, "
                                                   "SrcW, SrcH, NeedPrint, NeedShow, CtlFontName, CtlFontSize, InitValue, Bold, "
                                                   "Italic, UnderLine) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                 v);
            result = Save::Inserted;
        }
        // A failed statement overrides the Updated or Inserted chosen above, and false becomes the
        // change's result.
        if (!ok) {
            if (error) *error = q.lastError().text();
            result = Save::Failed;
        }
        return ok;
    });
    return result;
}

QString ScreenLayoutEditor::checkBoxs() {
    const QStringList t = store::queryTexts(db_, QStringLiteral("SELECT CheckBoxs FROM CKTypeTable WHERE CheckTypeID = ?"), {templateId_});
    return t.isEmpty() ? QString() : t.first();
}

bool ScreenLayoutEditor::saveCheckBoxs(const QString& text, QString* error) {
    const QString clean = cleanCheckItemTitles(text);
    // Nothing is written and error stays untouched when cleaning leaves nothing, which lets the
    // caller tell invalid input from a database failure.
    if (clean.isEmpty()) return false;
    bool ok = false;
    recorder_.record(QStringLiteral("勾选项目"),
                     {{QStringLiteral("CKTypeTable"), QStringLiteral("CheckTypeID"), QStringLiteral("CheckTypeID = ?"), {templateId_}}},
                     [&] {
                         QSqlQuery q(db_);
                         ok = store::runBound(q, QStringLiteral("UPDATE CKTypeTable SET CheckBoxs = ? WHERE CheckTypeID = ?"),
                                              {clean, templateId_});
                         if (!ok && error) *error = q.lastError().text();
                         return ok;
                     });
    return ok;
}

// The steps stop at the first failure, each with its own error text: the empty statement, the
// directory, the backup, then the statement itself.
bool runMaintenanceStatement(QSqlDatabase db, const QString& statement, const QString& backupDir,
                             QString* backupFile, QString* error) {
    const QString sql = statement.trimmed();
    if (sql.isEmpty()) {
        if (error) *error = QStringLiteral("empty statement");
        return false;
    }
    if (!QDir().mkpath(backupDir)) {
        if (error) *error = QStringLiteral("cannot create ") + backupDir;
        return false;
    }
    const QString file = QDir(backupDir).filePath(
        QStringLiteral("EPData-%1.ini").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    QSqlQuery b(db);
    // A consistent copy of the live database, WAL included.
    if (!store::runBound(b, QStringLiteral("VACUUM INTO ?"), {file})) {
        if (error) *error = b.lastError().text();
        return false;
    }
    // backupFile is set only once the copy exists, so it is filled even when the statement then
    // fails.
    if (backupFile) *backupFile = file;
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error) *error = q.lastError().text();
        return false;
    }
    return true;
}

}  // namespace design
