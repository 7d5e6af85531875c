/*
 * Loads the printable items of one bill template, with their sample content, from the database and
 * draws them onto a paper-sized image. loadSampleItems joins each template control to its
 * dictionary row for the bill kind, then filters by visibility and by the kind's print rules.
 * renderSampleItems hands each item to the shared ItemRenderer on a zero-offset canvas, so the
 * preview uses the same drawing path as real printing.
 */
#include "printing/print_preview.h"

#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "printing/image_target.h"
#include "printing/item_renderer.h"
#include "printing/print_job.h"

namespace printing {

// Any prepare or exec failure returns nullopt and stores the database's error text, but only when
// the caller passed an error pointer. GROUP BY c.ID keeps one row per control even when several
// dictionary names match it without regard to case.
std::optional<std::vector<SampleItem>> loadSampleItems(QSqlDatabase db, const QString& kindName, int templateId,
                                                        QString* error) {
    QSqlQuery q(db);
    // Item names compare without case, as the bill windows find their controls.
    if (!q.prepare(QStringLiteral(
            "SELECT c.ID, c.CtlName, c.CtlType, c.CtlX, c.CtlY, c.CtlW, c.CtlH, c.CtlLH, c.SrcW, c.SrcH, "
            "c.CtlFontName, c.CtlFontSize, c.CtlFontColor, c.BreakFontSize, c.Bold, c.Italic, c.UnderLine, "
            "c.FitParam, c.BreakNum, c.Align, n.CtlData, n.CtlLabel, n.CtlType, c.NeedShow "
            "FROM CKControl c JOIN NameDict n ON n.CtlName = c.CtlName COLLATE NOCASE "
            "WHERE c.CheckTypeID = ? AND c.NeedPrint = 1 AND n.CheckTypeName = ? AND n.PrintItem = 1 "
            "GROUP BY c.ID ORDER BY c.ID"))) {
        if (error) *error = q.lastError().text();
        return std::nullopt;
    }
    q.addBindValue(templateId);
    q.addBindValue(kindName);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return std::nullopt;
    }
    // An unknown kind falls back to default-constructed rules rather than skipping every item.
    const BillKindRules* known = BillKindRules::forKind(kindName);
    const BillKindRules rules = known ? *known : BillKindRules{};
    std::vector<SampleItem> out;
    while (q.next()) {
        // A hidden control prints nothing, nor does a type the kind leaves out.
        if (q.value(23).toInt() == 0) continue;
        // The kind filter looks at the dictionary's type (column 22), not at the control's own
        // type.
        if (rules.printsAs(q.value(22).toString()) == BillKindRules::Printed::No) continue;
        SampleItem s;
        auto& i = s.item;
        i.rowId = q.value(0).toInt();
        i.templateId = templateId;
        i.name = q.value(1).toString();
        i.type = q.value(2).toString();
        // A blank control type takes the dictionary's type, so a control saved without one still
        // renders as its dictionary entry does.
        if (i.type.trimmed().isEmpty()) i.type = q.value(22).toString();
        i.x = q.value(3).toInt();
        i.y = q.value(4).toInt();
        i.w = q.value(5).toInt();
        i.h = q.value(6).toInt();
        i.lineHeight = q.value(7).toInt();
        i.srcW = q.value(8).toInt();
        i.srcH = q.value(9).toInt();
        i.fontName = q.value(10).toString();
        i.fontSize = q.value(11).toInt();
        i.fontColor = q.value(12).toString();
        i.breakFontSize = q.value(13).toInt();
        i.bold = q.value(14).toInt() > 0;
        i.italic = q.value(15).toInt() > 0;
        i.underline = q.value(16).toInt() > 0;
        i.fitParam = q.value(17).toString();
        i.breakNum = q.value(18).toString();
        i.align = q.value(19).toString();
        // Content and label are trimmed, so whitespace-only sample data counts as empty.
        s.content = q.value(20).toString().trimmed();
        s.label = q.value(21).toString().trimmed();
        out.push_back(std::move(s));
    }
    return out;
}

// A null paper image is returned as it is. The canvas gets the same dpi on both axes and zero
// offsets, so each item lands at its stored place on the paper.
QImage renderSampleItems(const std::vector<SampleItem>& items, int paperW, int paperH, int dpi,
                         ItemRenderer& renderer, QStringList* errors) {
    QImage img = ImageTarget::paperImage(paperW, paperH, dpi);
    if (img.isNull()) return img;
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Canvas canvas{&p, dpi, dpi, 0, 0};
    for (const SampleItem& s : items) {
        // LINE items get "-" as their value so the renderer has something to draw even without
        // sample content. Any other item uses its content, which may be empty.
        const bool line = s.item.type.trimmed().compare(QLatin1String("LINE"), Qt::CaseInsensitive) == 0;
        const QString value = line ? QStringLiteral("-") : s.content;
        // The names of items the renderer rejects are collected only when an errors list was
        // given.
        if (!renderer.printCheckItem(canvas, &s.item, 0, 0, s.item.name, value, QStringLiteral("##")) && errors)
            *errors << s.item.name;
    }
    return img;
}

}  // namespace printing
