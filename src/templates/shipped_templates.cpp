/*
 * Seeds a new database with the shipped bill kinds and templates, and draws the pictures for those
 * templates. seedShippedTemplates first inserts the NameDict rows of every shipped kind. Then, for
 * each shipped template, it parses the layout text into a FormLayout and writes one CKTypeTable
 * row, one CKControl row per item of the template's kind, and one DMTable row per option.
 * writeShippedTemplatePictures parses the same layouts to draw the pictures, skipping files that
 * already exist. Every function stops at the first failure and puts the reason into the optional
 * error string.
 */
#include "templates/shipped_templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "store/shipped_data.h"
#include "templates/catalog.h"
#include "templates/form_layout.h"
#include "templates/shipped_forms.h"
#include "templates/shipped_kinds.h"

namespace templates {

namespace {

// Returns false so that callers can write "return fail(...)". The reason is stored only when error
// is non-null.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

bool exec(QSqlQuery& q, QString* error) {
    if (q.exec()) return true;
    return fail(error, q.lastError().text());
}

// One prepared statement serves every row. Kinds come in shipped order, and items come in the
// order shippedKindItems gives them.
bool insertKindItems(QSqlDatabase db, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO NameDict(CheckTypeName, CtlName, CtlLabel, CtlData, "
                                  "CtlType, PrintItem, ShowOrd, Groups) VALUES(?, ?, ?, ?, ?, ?, ?, ?)")))
        return fail(error, q.lastError().text());
    for (const QString& kind : shippedKinds()) {
        for (const KindItem& k : shippedKindItems(kind)) {
            // Values are bound by position, so this order must match the column list of the
            // INSERT.
            q.addBindValue(k.kindName);
            q.addBindValue(k.name);
            q.addBindValue(k.label);
            q.addBindValue(k.data);
            q.addBindValue(k.type);
            q.addBindValue(k.printItem ? 1 : 0);
            q.addBindValue(k.showOrd);
            q.addBindValue(k.groups);
            if (!exec(q, error)) return false;
        }
    }
    return true;
}

bool insertTemplate(QSqlDatabase db, const ShippedTemplate& t, const FormLayout& layout,
                    QString* error) {
    QSqlQuery q(db);
    // IniFile, XMove, YMove, HVPrint, InputFtColor and PreImgURL are fixed in the SQL text, so
    // only the 16 placeholders are bound below.
    if (!q.prepare(QStringLiteral(
            "INSERT INTO CKTypeTable(CheckTypeID, TypeFirstName, TypeDescribe, TypeName, ImgFile, "
            "IniFile, XMove, YMove, TWidth, THeight, PWidth, PHeight, HVPrint, Visiable, IsDefault, "
            "IsCommon, ShowOrd, CheckBoxs, InputBgColor, InputFtColor, PreImgURL) "
            "VALUES(?, ?, ?, ?, ?, '', 0, 0, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 0, '')")))
        return fail(error, q.lastError().text());
    // Trailing empty titles are dropped so CheckBoxs ends without commas. For example,
    // {"a","","b","",""} gives "a,,b": empty titles in the middle are kept.
    QStringList titles = layout.checkTitles;
    while (!titles.isEmpty() && titles.last().isEmpty()) titles.removeLast();
    // TWidth and THeight get the paper size converted by tenthMmToScreen, while PWidth and PHeight
    // get the raw paper size in 0.1 mm.
    for (const QVariant& v : QVariantList{
             t.id, t.kind, t.describe, Catalog::fullName(t.kind, t.describe), t.imgFile,
             tenthMmToScreen(t.paperWidth), tenthMmToScreen(t.paperHeight), t.paperWidth,
             t.paperHeight, kVisible, t.isDefault ? kDefault : QStringLiteral("0"),
             t.isCommon ? kCommonYes : kCommonNo, t.showOrd, titles.join(u','), 16777215})
        q.addBindValue(v);
    if (!exec(q, error)) return false;

    // Reusing the same query object with a new statement. Italic and UnderLine are fixed at 0.
    if (!q.prepare(QStringLiteral(
            "INSERT INTO CKControl(CheckTypeID, CtlName, CtlCName, CtlType, CtlX, CtlY, CtlW, CtlH, "
            "CtlLH, SrcX, SrcY, SrcW, SrcH, NeedShow, NeedPrint, CtlFontName, CtlFontSize, "
            "CtlFontColor, BreakFontSize, Bold, Italic, UnderLine, FitParam, BreakNum, InitValue, "
            "ShowOrd, Align) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, "
            "?, ?, ?, ?, ?)")))
        return fail(error, q.lastError().text());
    // Rows come from the kind's items, not from the placed fields, so every template of a kind
    // holds each of its items. A layout field whose name is not among the items is not written.
    for (const KindItem& k : shippedKindItems(t.kind)) {
        LayoutField f;
        if (const LayoutField* placed = layout.field(k.name)) {
            f = *placed;
        } else {
            // Not on this form: kept hidden in a corner, ready for the designer.
            f.name = k.name;
            // The size is in 0.1 mm, like the other Ctl values.
            f.w = 300;
            f.h = 60;
            f.show = false;
        }
        // The field's own type wins over the item's type. Ctl values stay in 0.1 mm, and Src
        // values are converted to screen pixels. NeedShow comes from the field, while NeedPrint
        // and ShowOrd come from the kind item.
        const QVariantList row = {
            t.id, k.name, k.label, f.type.isEmpty() ? k.type : f.type, f.x, f.y, f.w, f.h,
            f.lineHeight, tenthMmToScreen(f.x), tenthMmToScreen(f.y), tenthMmToScreen(f.w),
            tenthMmToScreen(f.h), f.show ? 1 : 0, k.printItem ? 1 : 0, QStringLiteral("宋体"),
            f.fontSize, QStringLiteral("0"), f.breakFontSize, f.bold ? 1 : 0, f.fitParam,
            f.breakNum, f.initValue, k.showOrd, f.align};
        for (const QVariant& v : row) q.addBindValue(v);
        if (!exec(q, error)) return false;
    }

    // Writes one DMTable row per option of the template.
    if (!q.prepare(QStringLiteral("INSERT INTO DMTable(CheckTypeID, DMName, DMValue) VALUES(?, ?, ?)")))
        return fail(error, q.lastError().text());
    for (const auto& [name, value] : t.options) {
        q.addBindValue(t.id);
        q.addBindValue(name);
        q.addBindValue(value);
        if (!exec(q, error)) return false;
    }
    return true;
}

bool savePicture(const FormLayout& layout, const QString& file, QString* error) {
    // The picture is drawn from the layout and handed over with the value 92.
    return store::savePictureIfMissing(drawFormPicture(layout), file, 92, error);
}

// Adds the trailing slash so a file name can be appended, e.g. "img" becomes "img/" and "img/"
// stays as is.
QString folder(const QString& dir) { return dir.endsWith(u'/') ? dir : dir + u'/'; }

}  // namespace

bool shippedTemplateLayout(int templateId, FormLayout* layout, QString* error) {
    // A linear search by id that uses the first match. An unknown id fails with a message.
    for (const ShippedTemplate& t : shippedTemplates())
        if (t.id == templateId) return parseLayout(t.layout, t.paperWidth, t.paperHeight, layout, error);
    return fail(error, QStringLiteral("no shipped template %1").arg(templateId));
}

bool writeShippedTemplatePictures(const QString& imageDir, QString* error) {
    const QString dir = folder(imageDir);
    // mkpath creates every missing level and also succeeds when the folder exists.
    if (!QDir().mkpath(dir)) return fail(error, QStringLiteral("无法创建文件夹：%1").arg(dir));
    FormLayout layout;
    for (const ShippedTemplate& t : shippedTemplates()) {
        const QString file = dir + t.imgFile;
        // The existence check comes before parsing, so pictures already present cost nothing.
        if (QFileInfo::exists(file)) continue;
        if (!parseLayout(t.layout, t.paperWidth, t.paperHeight, &layout, error)) return false;
        if (!savePicture(layout, file, error)) return false;
    }
    // A picture that belongs to no template, drawn from its own layout and size.
    const QString file = dir + QStringLiteral("dhd_default.jpg");
    if (!QFileInfo::exists(file)) {
        if (!parseLayout(defaultPictureLayout(), kDefaultPictureWidth, kDefaultPictureHeight, &layout,
                         error))
            return false;
        if (!savePicture(layout, file, error)) return false;
    }
    return true;
}

bool seedShippedTemplates(QSqlDatabase db, QString* error) {
    // Kind items are written before any template.
    if (!insertKindItems(db, error)) return false;
    FormLayout layout;
    for (const ShippedTemplate& t : shippedTemplates()) {
        if (!parseLayout(t.layout, t.paperWidth, t.paperHeight, &layout, error)) return false;
        if (!insertTemplate(db, t, layout, error)) return false;
    }
    return true;
}

}  // namespace templates
