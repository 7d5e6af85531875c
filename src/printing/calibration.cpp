/*
 * Keeps the print calibration of form templates and prints a sheet to check it. CalibrationStore
 * reads and writes offsets, text-area and paper sizes and orientation in CKTypeTable rows over the
 * connection db_. Lengths are in tenths of a millimetre: the sheet draws a tick every 10 units and
 * a centimetre every 100. Reads and single-row saves include PWidth/PHeight only when the table
 * has those columns, and every write clamps its values to their ranges. PrinterPresets reads model
 * presets and the last-used printer settings from an ini file. printCalibrationSheet loads a
 * template and its items, prepares the print target and hands drawing to drawCalibrationSheet,
 * which shifts everything by the template's stored offsets.
 */
#include "printing/calibration.h"

#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "printing/item_renderer.h"
#include "printing/print_job.h"
#include "templates/catalog.h"

namespace printing {

namespace {

// These are ini section names: presets are read from kWeKnow, and the last-used settings are kept
// in kUse.
const QString kWeKnow = QStringLiteral("PrinterWeKnow");
const QString kUse = QStringLiteral("printeruse");
const QString kHint = QStringLiteral("提示");

// A null value or text that is not an integer gives the fallback: " 12 " gives 12, while "abc" and
// "12.0" give fallback.
int intOr(const QVariant& v, int fallback) {
    if (v.isNull()) return fallback;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : fallback;
}

}  // namespace

// Every '.' is removed before parsing, so "3.5" reads as 35. Blank or non-numeric text gives no
// value. A number out of range is clamped to the nearest bound rather than refused.
std::optional<int> readField(const QString& text, FieldRange range) {
    QString t = text;
    t.remove(u'.');
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    if (n < range.min) return range.min;
    if (n > range.max) return range.max;
    return int(n);
}

QString centimetreText(int tenths) {
    // The sign is dropped and the value divided by 100: -150 gives "=1.5厘米".
    return QStringLiteral("=") + QString::number(std::abs(tenths) / 100.0) + QStringLiteral("厘米");
}

bool isLandscapeCode(const QString& hvPrint) {
    const QString t = hvPrint.trimmed();
    // Only blank text and "0" mean portrait. "1" and any other text mean landscape.
    return !t.isEmpty() && t != QLatin1String("0");
}

// --- store ---------------------------------------------------------------------

std::optional<std::vector<CalibrationStore::Entry>> CalibrationStore::listTemplates(QString* error) const {
    QSqlQuery q(db_);
    // DISTINCT applies to the name-and-id pair, so one name stored under several ids is listed
    // once for each id.
    if (!q.prepare(QStringLiteral("SELECT DISTINCT TypeName, CheckTypeID FROM CKTypeTable WHERE Visiable = ? "
                                  "ORDER BY TypeName, CheckTypeID")) ) {
        if (error) *error = q.lastError().text();
        return std::nullopt;
    }
    q.addBindValue(QStringLiteral("启用"));
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return std::nullopt;
    }
    std::vector<Entry> out;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // Rows with a blank name are left out of the list.
        if (name.trimmed().isEmpty()) continue;
        out.push_back({q.value(1).toInt(), name});
    }
    return out;
}

bool CalibrationStore::hasPaperColumns() const {
    // The schema is checked on each call, so tables without the paper columns keep working.
    const QSqlRecord r = db_.record(QStringLiteral("CKTypeTable"));
    return r.indexOf(QStringLiteral("PWidth")) >= 0 && r.indexOf(QStringLiteral("PHeight")) >= 0;
}

namespace {

// Only the first row is read. Column positions follow selectSql, with PHeight at 7 and PWidth at 8
// when the paper columns are present.
CalibrationStore::Load readRow(QSqlQuery& q, bool paper, int* id, QString* fullName, CalibrationValues* v,
                               QString* error) {
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return CalibrationStore::Load::Failed;
    }
    if (!q.next()) return CalibrationStore::Load::Missing;
    CalibrationValues r;
    if (id) *id = q.value(0).toInt();
    if (fullName) *fullName = q.value(1).toString();
    r.xMove = intOr(q.value(2), 0);
    r.yMove = intOr(q.value(3), 0);
    // When a column is null or not an integer, these defaults apply: a 420 × 780 text area, and
    // paper 1270 high by 2300 wide.
    r.tHeight = intOr(q.value(4), 420);
    r.tWidth = intOr(q.value(5), 780);
    r.landscape = isLandscapeCode(q.value(6).toString());
    if (paper) {
        r.pHeight = intOr(q.value(7), 1270);
        r.pWidth = intOr(q.value(8), 2300);
    }
    if (v) *v = r;
    return CalibrationStore::Load::Found;
}

QString selectSql(bool paper, const QString& where) {
    return QStringLiteral("SELECT CheckTypeID, TypeName, XMove, YMove, THeight, TWidth, HVPrint%1 FROM CKTypeTable "
                          "WHERE %2")
        .arg(paper ? QStringLiteral(", PHeight, PWidth") : QString(), where);
}

}  // namespace

CalibrationStore::Load CalibrationStore::load(const QString& typeName, int* id, QString* fullName,
                                              CalibrationValues* values, QString* error) const {
    const bool paper = hasPaperColumns();
    QSqlQuery q(db_);
    // When several rows share a name, ordering by id makes the lowest id win.
    if (!q.prepare(selectSql(paper, QStringLiteral("TypeName = ? ORDER BY CheckTypeID")))) {
        if (error) *error = q.lastError().text();
        return Load::Failed;
    }
    q.addBindValue(typeName.trimmed());
    return readRow(q, paper, id, fullName, values, error);
}

CalibrationStore::Load CalibrationStore::loadById(int id, QString* fullName, CalibrationValues* values,
                                                  QString* error) const {
    const bool paper = hasPaperColumns();
    QSqlQuery q(db_);
    if (!q.prepare(selectSql(paper, QStringLiteral("CheckTypeID = ?")))) {
        if (error) *error = q.lastError().text();
        return Load::Failed;
    }
    q.addBindValue(id);
    // The id is already known, so no id is read back.
    return readRow(q, paper, nullptr, fullName, values, error);
}

int CalibrationStore::save(int id, const CalibrationValues& v, QString* error) const {
    const bool paper = hasPaperColumns();
    QSqlQuery q(db_);
    const QString sql =
        QStringLiteral("UPDATE CKTypeTable SET XMove = ?, YMove = ?, THeight = ?, TWidth = ?, HVPrint = ?%1 "
                       "WHERE CheckTypeID = ?")
            .arg(paper ? QStringLiteral(", PWidth = ?, PHeight = ?") : QString());
    if (!q.prepare(sql)) {
        if (error) *error = q.lastError().text();
        return -1;
    }
    // The values must be bound in the order of the '?' placeholders: PWidth comes before PHeight
    // here, the reverse of the select.
    q.addBindValue(kMoveRange.clamp(v.xMove));
    q.addBindValue(kMoveRange.clamp(v.yMove));
    q.addBindValue(kTHeightRange.clamp(v.tHeight));
    q.addBindValue(kTWidthRange.clamp(v.tWidth));
    q.addBindValue(v.landscape ? QStringLiteral("1") : QStringLiteral("0"));
    if (paper) {
        q.addBindValue(kPWidthRange.clamp(v.pWidth));
        q.addBindValue(kPHeightRange.clamp(v.pHeight));
    }
    q.addBindValue(id);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return -1;
    }
    // The result is 0 when no row has that id.
    return q.numRowsAffected();
}

int CalibrationStore::applyToAll(int xMove, int yMove, bool landscape, QString* error) const {
    QSqlQuery q(db_);
    // There is no WHERE clause, so every row, visible or not, gets the offsets and orientation,
    // while the sizes stay untouched.
    if (!q.prepare(QStringLiteral("UPDATE CKTypeTable SET XMove = ?, YMove = ?, HVPrint = ?"))) {
        if (error) *error = q.lastError().text();
        return -1;
    }
    q.addBindValue(kMoveRange.clamp(xMove));
    q.addBindValue(kMoveRange.clamp(yMove));
    q.addBindValue(landscape ? QStringLiteral("1") : QStringLiteral("0"));
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return -1;
    }
    return q.numRowsAffected();
}

// Adds dx and dy to the offsets of every row whose orientation matches landscape, clamping each
// result. All rows are read first and then updated inside one transaction, so any failure leaves
// no row changed.
int CalibrationStore::shiftSameFeed(int dx, int dy, bool landscape, QString* error) const {
    struct Row {
        int id, x, y;
    };
    std::vector<Row> rows;
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT CheckTypeID, XMove, YMove, HVPrint FROM CKTypeTable"))) {
        if (error) *error = q.lastError().text();
        return -1;
    }
    while (q.next())
        if (isLandscapeCode(q.value(3).toString()) == landscape)
            rows.push_back({q.value(0).toInt(), intOr(q.value(1), 0), intOr(q.value(2), 0)});
    // Ends the select so that no open result set stays on the connection while the transaction
    // runs.
    q.finish();
    // QSqlDatabase copies refer to the same connection. The non-const copy allows transaction(),
    // commit() and rollback() inside this const method.
    QSqlDatabase db = db_;
    if (!db.transaction()) {
        if (error) *error = db.lastError().text();
        return -1;
    }
    QSqlQuery u(db_);
    if (!u.prepare(QStringLiteral("UPDATE CKTypeTable SET XMove = ?, YMove = ? WHERE CheckTypeID = ?"))) {
        if (error) *error = u.lastError().text();
        db.rollback();
        return -1;
    }
    int changed = 0;
    for (const Row& r : rows) {
        // Each row is clamped separately: a row already at the edge of kMoveRange stays there
        // while the others move.
        u.addBindValue(kMoveRange.clamp(r.x + dx));
        u.addBindValue(kMoveRange.clamp(r.y + dy));
        u.addBindValue(r.id);
        if (!u.exec()) {
            if (error) *error = u.lastError().text();
            db.rollback();
            return -1;
        }
        // Only rows the update actually changed are counted.
        changed += u.numRowsAffected() > 0 ? 1 : 0;
    }
    if (!db.commit()) {
        if (error) *error = db.lastError().text();
        db.rollback();
        return -1;
    }
    return changed;
}

// --- presets -------------------------------------------------------------------

QStringList PrinterPresets::models() const {
    // The model list is the comma-separated "printers" key. When that key is missing, the list
    // holds only kNoPresets.
    if (!ini_.valueExists(kWeKnow, QStringLiteral("printers"))) return {kNoPresets};
    return splitText(ini_.readString(kWeKnow, QStringLiteral("printers")), QStringLiteral(","));
}

PrinterPreset PrinterPresets::preset(const QString& model) const {
    // Each model's values sit under keys such as "default.<model>.x" and "default.<model>.board".
    const QString k = QStringLiteral("default.") + model;
    PrinterPreset p;
    p.model = model;
    p.x = ini_.readString(kWeKnow, k + QStringLiteral(".x"));
    p.y = ini_.readString(kWeKnow, k + QStringLiteral(".y"));
    p.direction = ini_.readString(kWeKnow, k + QStringLiteral(".d"));
    p.board = ini_.readString(kWeKnow, k + QStringLiteral(".board"));
    p.image = ini_.readString(kWeKnow, k + QStringLiteral(".img"));
    return p;
}

PrinterUse PrinterPresets::lastUse() const {
    PrinterUse u;
    u.model = ini_.readString(kUse, QStringLiteral("printers"));
    // When no model was recorded, the other fields keep their defaults.
    if (u.model.isEmpty()) return u;
    u.printerName = ini_.readString(kUse, u.model + QStringLiteral(".PrinterName"));
    // x and y are filled only when their keys exist, so a missing value can be told apart from an
    // empty one.
    if (ini_.valueExists(kUse, u.model + QStringLiteral(".x"))) u.x = ini_.readString(kUse, u.model + QStringLiteral(".x"));
    if (ini_.valueExists(kUse, u.model + QStringLiteral(".y"))) u.y = ini_.readString(kUse, u.model + QStringLiteral(".y"));
    u.direction = ini_.readString(kUse, u.model + QStringLiteral(".d"));
    u.board = ini_.readString(kUse, u.model + QStringLiteral(".board"));
    return u;
}

// Values are written under keys prefixed with the model, so each model keeps its own settings, and
// "printers" records the model used last.
bool PrinterPresets::writeUse(const PrinterUse& u) {
    ini_.beginBatch();
    ini_.writeString(kUse, QStringLiteral("printers"), u.model);
    ini_.writeString(kUse, u.model + QStringLiteral(".PrinterName"), u.printerName);
    // A missing offset is saved as "0".
    ini_.writeString(kUse, u.model + QStringLiteral(".x"), u.x.value_or(QStringLiteral("0")));
    ini_.writeString(kUse, u.model + QStringLiteral(".y"), u.y.value_or(QStringLiteral("0")));
    ini_.writeString(kUse, u.model + QStringLiteral(".d"), u.direction);
    ini_.writeString(kUse, u.model + QStringLiteral(".board"), u.board);
    // The writes are grouped into one batch, and the result of ending it is what the caller gets.
    return ini_.endBatch();
}

std::optional<QString> directionCode(const QString& text) {
    // The codes match isLandscapeCode: "1" is landscape and "0" portrait. Any other text gives no
    // code.
    if (text == QStringLiteral("横向")) return QStringLiteral("1");
    if (text == QStringLiteral("纵向")) return QStringLiteral("0");
    return std::nullopt;
}

// --- calibration sheet ------------------------------------------------------------

std::vector<SheetMark> sheetCrosses(int paperW, int paperH) {
    std::vector<SheetMark> out;
    // Crosses go every 500 units (50 mm), starting at 500 and staying at least 100 units from the
    // right and bottom edges. On 2300 × 1270 paper, x runs 500 to 2000 and y 500 and 1000, giving
    // 8 crosses.
    for (int y = 500; y <= paperH - 100; y += 500)
        for (int x = 500; x <= paperW - 100; x += 500) out.push_back({x, y});
    return out;
}

bool drawCalibrationSheet(const Canvas& canvas, int paperW, int paperH, int xMove, int yMove,
                          const std::vector<SheetMark>& itemCorners, QString* error) {
    QPainter* p = canvas.painter;
    if (!p) {
        if (error) *error = QStringLiteral("no document is open");
        return false;
    }
    const QString font = QStringLiteral("Sans");
    bool ok = true;
    auto line = [&](int x, int y, int h, int w) {
        // The call comes before "&& ok", so every line is drawn even after an earlier failure, and
        // ok stays false once anything fails.
        ok = ItemRenderer::printLineAt(canvas, x + xMove, y + yMove, h, 0, w, error) && ok;
    };
    auto text = [&](int x, int y, const QString& t, int size = 6) {
        ok = ItemRenderer::printTextAt(canvas, x + xMove, y + yMove, t, font, QString(), size, 0, 0, 0, 0, 0, error) &&
             ok;
    };
    // save and restore keep the caller's pen. In Qt a pen width of 0 draws one-pixel cosmetic
    // lines.
    p->save();
    p->setPen(QPen(Qt::black, 0));
    // Scales along the top and left edges: a tick each millimetre, longer
    // every 5 and 10 mm, the centimetre written beside the long ones.
    for (int x = 0; x <= paperW; x += 10) {
        // Ticks are 50 long every 100 units (1 cm), 35 every 50 units and 20 otherwise. Top ticks
        // hang down from the edge and left ticks reach in from the edge.
        const int len = x % 100 == 0 ? 50 : (x % 50 == 0 ? 35 : 20);
        line(x, 0, len, 0);
        // The label shows centimetres (x / 100) and is skipped at 0.
        if (x % 100 == 0 && x > 0) text(x + 5, 35, QString::number(x / 100));
    }
    for (int y = 0; y <= paperH; y += 10) {
        const int len = y % 100 == 0 ? 50 : (y % 50 == 0 ? 35 : 20);
        line(0, y, 0, len);
        if (y % 100 == 0 && y > 0) text(55, y - 15, QString::number(y / 100));
    }
    text(80, 80, QStringLiteral("校准页：刻度单位厘米，十字中心为标注位置（毫米）"), 8);
    // How to read the sheet into the calibration window, signs first.
    text(80, 125, QStringLiteral("把本页叠在票据上，量出打印内容还需移动多少毫米，填入“还需右移”“还需下移”："), 8);
    text(80, 170, QStringLiteral("向右为正，向左为负；向下为正，向上为负"), 8);
    // Crosses at known places, each labelled with its place in millimetres.
    for (const SheetMark& m : sheetCrosses(paperW, paperH)) {
        // Each cross is 100 units across, centred on its mark. The label gives the mark's place in
        // millimetres (value / 10).
        line(m.x - 50, m.y, 0, 100);
        line(m.x, m.y - 50, 100, 0);
        text(m.x + 10, m.y + 10, QStringLiteral("%1,%2").arg(m.x / 10).arg(m.y / 10));
    }
    // Where each item's value will start: a small corner.
    for (const SheetMark& m : itemCorners) {
        // An L of two 30-unit (3 mm) strokes, starting at the item's position.
        line(m.x, m.y, 0, 30);
        line(m.x, m.y, 30, 0);
    }
    p->restore();
    return ok;
}

bool printCalibrationSheet(PrintService& service, templates::Catalog& catalog, int templateId) {
    platform::MessageSink& sink = service.sink();
    const auto info = catalog.loadTemplate(templateId);
    if (!info) {
        sink.inform(QStringLiteral("请选择要设置的票据类型！"), kHint);
        return false;
    }
    PrintTarget& target = service.target();
    if (target.printerNames().isEmpty()) {
        sink.error(QStringLiteral("你需要安装打印机才能打印！"));
        return false;
    }
    // Missing or zero paper sizes take the same defaults that readRow uses.
    const int w = info->pWidth > 0 ? info->pWidth : 2300;
    const int h = info->pHeight > 0 ? info->pHeight : 1270;
    std::vector<SheetMark> corners;
    // Only items that are printed and are not lines get a corner mark.
    for (const auto& item : catalog.loadTemplateItems(templateId))
        if (item.needPrint && item.type.compare(QLatin1String("LINE"), Qt::CaseInsensitive) != 0)
            corners.push_back({item.x, item.y});

    target.setTemplatePaper(w, h);
    service.checkTemplatePaper(w, h);
    QString why;
    // The && chain stops at the first failing step, leaving its reason in why. Orientation is
    // landscape only when hvPrint is 1.
    const bool ok =
        target.setOrientation(info->hvPrint == 1 ? PageOrientation::Landscape : PageOrientation::Portrait, &why) &&
        target.setCopies(1, &why) && (target.setDocumentTitle(QStringLiteral("校准页-") + info->fullName), true) &&
        target.beginDocument(&why) &&
        drawCalibrationSheet(target.canvas(), w, h, info->xMove, info->yMove, corners, &why) &&
        target.endDocument(&why);
    if (!ok) {
        // Any started document is dropped before the error is shown, and why is appended to the
        // message.
        target.abortDocument();
        sink.error(QStringLiteral("打印出错，请检查打印机是否可用！") + why, kHint);
    } else {
        // The report states that one copy went to the current printer.
        service.report(PrintJob::sentMessage(target.currentPrinterName(), 1));
    }
    return ok;
}

}  // namespace printing
