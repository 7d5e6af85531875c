/*
 * Produces the content that a new main database and its picture folder start with. seedShippedData
 * runs five inserters in a fixed order; each prepares one INSERT, binds and runs it once per row,
 * and stops at the first failing statement with the driver's text in error, leaving rows already
 * written to the caller's transaction. The rows come from static tables here, except the province
 * and city pairs, which are read from a bundled resource. Pictures are painted with QPainter onto
 * fixed-size images, with captions only under a GUI application, and reach disk through
 * savePictureIfMissing, which stages a temporary file and renames it.
 */
#include "store/shipped_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTextStream>
#include <sys/stat.h>

namespace store {

namespace {

// Converts the UTF-8 literals of this file into QString.
QString u8(const char* s) { return QString::fromUtf8(s); }

// Runs an already prepared and bound query, copying the driver's error text into error on failure
// so that every insert loop reports alike.
bool exec(QSqlQuery& q, QString* error) {
    if (q.exec()) return true;
    if (error) *error = q.lastError().text();
    return false;
}

bool insertOptions(QSqlDatabase db, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO configtable(cname, cvalue) VALUES(?, ?)"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    // Name and value are bound in the placeholder order cname, cvalue.
    for (const auto& [name, value] : shippedOptions()) {
        q.addBindValue(name);
        q.addBindValue(value);
        if (!exec(q, error)) return false;
    }
    return true;
}

bool insertCurrencies(QSqlDatabase db, QString* error) {
    QSqlQuery q(db);
    // Each currency becomes one row; the bound values follow the column order name, code, order.
    if (!q.prepare(QStringLiteral("INSERT INTO coins(\"币种\", \"缩写\", \"顺序\") VALUES(?, ?, ?)"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    for (const ShippedCurrency& c : shippedCurrencies()) {
        q.addBindValue(c.name);
        q.addBindValue(c.code);
        q.addBindValue(c.order);
        if (!exec(q, error)) return false;
    }
    return true;
}

bool insertProvinces(QSqlDatabase db, QString* error) {
    const auto rows = shippedProvinceCities();
    // An empty list, whether the resource is missing or holds only comments, fails seeding instead
    // of leaving a database without province codes.
    if (rows.empty()) {
        if (error) *error = QStringLiteral("省市代码数据缺失");
        return false;
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "INSERT INTO DMTable2(\"类型\", \"一级代码\", \"二级代码\") VALUES('省市', ?, ?)"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    for (const auto& [province, city] : rows) {
        q.addBindValue(province);
        q.addBindValue(city);
        if (!exec(q, error)) return false;
    }
    return true;
}

// Shared drop-down lists, common to every template (CheckTypeID 0).
bool insertDictionaries(QSqlDatabase db, QString* error) {
    // Built once. Every value becomes its own row under the list's name, so the 物品内容 list alone
    // yields 14 rows sharing one DMName.
    static const std::vector<std::pair<const char*, std::vector<const char*>>> lists = {
        {"备注",
         {"易碎物品，请轻拿轻放", "请尽快送达", "请电话联系收件人", "货到付款", "运费到付", "月结",
          "节假日正常派送", "仅工作日派送", "请妥善保管发票"}},
        {"物品内容",
         {"文件", "资料", "样品", "合同", "发票", "书籍", "衣物", "鞋帽", "电子产品", "配件", "礼品",
          "日用品", "食品", "药品"}},
        {"附注内容",
         {"易碎品 小心轻放", "请当面验收", "贵重物品 请本人签收", "勿压 勿倒置", "防潮", "加急件",
          "收件人付款"}},
        {"计量单位",
         {"个", "件", "台", "套", "箱", "包", "本", "张", "只", "支", "米", "千克", "吨", "次", "项", "批"}},
    };
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO DMTable(DMName, DMValue, CheckTypeID) VALUES(?, ?, 0)"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    for (const auto& [name, values] : lists) {
        for (const char* v : values) {
            q.addBindValue(u8(name));
            q.addBindValue(u8(v));
            if (!exec(q, error)) return false;
        }
    }
    return true;
}

// Pixel size rather than point size keeps captions the same size on the image whatever the
// screen's DPI.
QFont pictureFont(int pixelSize, bool bold) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Text needs the font database of a GUI application; without one the
// pictures are drawn without their captions.
bool canDrawText() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// A stylised bill: a paper sheet with ruled boxes, a title bar and a stamp.
void drawBill(QPainter& p, const QRectF& r, const QColor& ink) {
    // save and restore keep the pen and brush changes below from reaching the caller's painter.
    p.save();
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(QColor(0, 0, 0, 30));
    // The shadow is the same rectangle shifted 5 right and 6 down in translucent black, drawn
    // first so the sheet covers all but its edge.
    p.drawRoundedRect(r.translated(5, 6), 6, 6);
    p.setBrush(QColor(255, 253, 245));
    p.setPen(QPen(ink, 1.5));
    p.drawRoundedRect(r, 6, 6);
    // The margin is 8% of the width: a 95-wide sheet gets m = 7.6.
    const qreal m = r.width() * 0.08;
    // The ruled table starts 20% of the height down and ends 12% above the bottom; for a 130-high
    // sheet that is 26 down and 15.6 up, leaving 88.4 for the table.
    const QRectF inner = r.adjusted(m, r.height() * 0.2, -m, -r.height() * 0.12);
    // The title bar runs from 7% to 14% of the height, filled with a lighter tint of the ink.
    p.fillRect(QRectF(r.left() + m, r.top() + r.height() * 0.07, r.width() - 2 * m, r.height() * 0.07),
               ink.lighter(150));
    p.setPen(QPen(ink, 1));
    const int rows = 5;
    // i runs to rows inclusive, giving 6 horizontal lines that bound 5 rows; each y is top +
    // height × i / 5.
    for (int i = 0; i <= rows; ++i) {
        const qreal y = inner.top() + inner.height() * i / rows;
        p.drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
    }
    p.drawLine(QPointF(inner.left(), inner.top()), QPointF(inner.left(), inner.bottom()));
    p.drawLine(QPointF(inner.right(), inner.top()), QPointF(inner.right(), inner.bottom()));
    // A single column divider sits 30% of the way across the table.
    p.drawLine(QPointF(inner.left() + inner.width() * 0.3, inner.top()),
               QPointF(inner.left() + inner.width() * 0.3, inner.bottom()));
    p.setPen(QPen(QColor(200, 40, 40, 170), 2.5));
    p.setBrush(Qt::NoBrush);
    // The stamp's diameter is 28% of the width (26.6 for a 95-wide sheet), placed at the bottom
    // right where it overlaps the table.
    const qreal d = r.width() * 0.28;
    p.drawEllipse(QRectF(r.right() - d - m * 0.5, r.bottom() - d - m * 0.3, d, d));
    p.restore();
}

QImage drawSplash() {
    // RGB32 has no alpha, which suits JPEG; the image size is fixed whatever the screen.
    QImage img(370, 249, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, QColor(28, 86, 150));
    g.setColorAt(1, QColor(10, 44, 88));
    p.fillRect(img.rect(), g);
    drawBill(p, QRectF(250, 40, 95, 130), QColor(40, 90, 150));
    // Drawn second, this sheet overlaps and partly covers the first.
    drawBill(p, QRectF(225, 70, 95, 130), QColor(60, 120, 70));
    if (canDrawText()) {
        p.setPen(Qt::white);
        p.setFont(pictureFont(30, true));
        p.drawText(QRectF(22, 60, 220, 44), Qt::AlignLeft | Qt::AlignVCenter, u8("青岚票据打印"));
        p.setFont(pictureFont(13, false));
        p.setPen(QColor(210, 225, 245));
        p.drawText(QRectF(24, 108, 200, 22), Qt::AlignLeft | Qt::AlignVCenter, u8("发票收据 · 快递单 · 套打"));
        p.setFont(pictureFont(12, false));
        p.drawText(QRectF(24, 205, 320, 24), Qt::AlignLeft | Qt::AlignVCenter, u8("正在启动，请稍候…"));
    }
    // The divider line is drawn whether or not the captions were.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(24, 196, 346, 196);
    return img;
}

// Drawn on a 1280 x 800 canvas and stored at 1024 x 640: the window
// stretches it anyway, and the smaller file decodes faster at start-up.
QImage drawBackground() {
    QImage img(1024, 640, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A scale of 0.8 maps the canvas exactly onto the image (1280 × 0.8 = 1024, 800 × 0.8 = 640),
    // so every coordinate below is in canvas units.
    p.scale(0.8, 0.8);
    const QRect canvas(0, 0, 1280, 800);
    QLinearGradient g(0, 0, canvas.width(), canvas.height());
    g.setColorAt(0, QColor(232, 240, 249));
    g.setColorAt(1, QColor(196, 214, 235));
    p.fillRect(canvas, g);
    // Soft waves along the bottom.
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        // Three waves with bases at 560, 620 and 680, filled with alpha 28, 42 and 56, so the
        // lower waves stack and darken toward the bottom.
        const qreal base = 560 + i * 60;
        wave.moveTo(0, base);
        // Each curve ends 30 above its base at the right edge and is then closed down to the
        // bottom corners.
        wave.cubicTo(320, base - 90, 800, base + 90, 1280, base - 30);
        wave.lineTo(1280, 800);
        wave.lineTo(0, 800);
        wave.closeSubpath();
        p.fillPath(wave, QColor(40, 100, 170, 28 + i * 14));
    }
    // Three sheets drawn in order, each later one covering part of the earlier.
    drawBill(p, QRectF(820, 170, 190, 260), QColor(40, 90, 150));
    drawBill(p, QRectF(900, 230, 190, 260), QColor(60, 120, 70));
    drawBill(p, QRectF(760, 280, 190, 260), QColor(150, 90, 40));
    if (canDrawText()) {
        p.setPen(QColor(24, 70, 128));
        p.setFont(pictureFont(54, true));
        p.drawText(QRectF(110, 230, 600, 80), Qt::AlignLeft | Qt::AlignVCenter, u8("青岚票据打印"));
        p.setPen(QColor(60, 90, 130));
        p.setFont(pictureFont(22, false));
        p.drawText(QRectF(114, 320, 600, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   u8("普通发票收据 · 快递单 · 出口商品发票 · 国际货运发票"));
        p.setFont(pictureFont(16, false));
        p.drawText(QRectF(114, 372, 600, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   u8("从“新票据填开”菜单选择票据，填写后按位置套打到预印纸上"));
    }
    return img;
}

}  // namespace

std::vector<std::pair<QString, QString>> shippedOptions() {
    // A new vector is built on every call; "yes" and "no" are the texts that Settings::isOn and
    // setBoolOption use for switches.
    return {
        {u8("进入系统需验证"), QStringLiteral("no")},
        {u8("打印前弹出打印机设置"), QStringLiteral("no")},
        {u8("启用默认出票人"), QStringLiteral("no")},
        {u8("启用系统背景"), QStringLiteral("yes")},
        {u8("单位下拉框区分收、发件人"), QStringLiteral("no")},
        // A new database is already of this release: nothing to upgrade.
        {QStringLiteral("version"), QStringLiteral(BILLPRINT_VERSION)},
    };
}

const std::vector<ShippedCurrency>& shippedCurrencies() {
    // Built once on first call; order values descend from 100, so lists sorted by them show 人民币
    // first.
    static const std::vector<ShippedCurrency> list = {
        {u8("人民币"), u8("￥"), 100},   {u8("美元"), u8("US$"), 90},     {u8("欧元"), u8("€"), 80},
        {u8("港币"), u8("HK$"), 70},     {u8("日元"), u8("JP¥"), 60},     {u8("英镑"), u8("£"), 50},
        {u8("澳门元"), u8("MOP"), 40},   {u8("新台币"), u8("NT$"), 35},   {u8("澳元"), u8("A$"), 30},
        {u8("加元"), u8("C$"), 25},      {u8("新加坡元"), u8("S$"), 20},  {u8("韩元"), u8("₩"), 15},
        {u8("瑞士法郎"), u8("CHF"), 10},
    };
    return list;
}

std::vector<std::pair<QString, QString>> shippedProvinceCities() {
    std::vector<std::pair<QString, QString>> out;
    QFile f(QStringLiteral(":/shipped/provinces.tsv"));
    // A missing resource yields an empty list, which insertProvinces treats as an error.
    if (!f.open(QIODevice::ReadOnly)) return out;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Blank lines and lines starting with "#" are skipped.
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype tab = line.indexOf(u'\t');
        // A line with no tab, or one starting with a tab (an empty province), is skipped.
        if (tab <= 0) continue;
        // The text after the first tab, further tabs included, is the city, trimmed: "P\tC" gives
        // ("P", "C").
        out.emplace_back(line.left(tab).trimmed(), line.mid(tab + 1).trimmed());
    }
    return out;
}

QString receiverImportMatchType() { return u8("收件信息导入"); }

const std::vector<std::pair<QString, QString>>& matchColumnSeedRows() {
    // Built once; rows are inserted in this order.
    static const std::vector<std::pair<QString, QString>> rows = {
        {u8("联系人"), u8("联系人,收件人姓名,收货人,收件联系人,*姓名*,name,fullname,收件人,收货人名称,联系人名称,提货人,consignee")},
        {u8("单位全称"), u8("会员ID,买家会员名,全称,单位全称,收件单位,收件公司,*公司*,企业名称,单位名称,客户名称,收货单位,company")},
        {u8("电话"), u8("收件电话,固定电话,联系方式,联系电话,*电话*,座机,phone,tel")},
        {u8("手机"), u8("收件手机,Mobile,移动电话,*手机*,联系手机,手机号码,手机号")},
        {u8("地址"), u8("收件地址,*地址*,address,收货地址,详细地址")},
        {u8("省"), u8("*省*,州,Province,省份,所在地区,省市区")},
        {u8("市"), u8("市,县市,城市,二级区划,city,*城市*,地市,所在城市")},
        {u8("镇区"), u8("镇区,区县,三级区划,区镇,区,县区,区/县,县/区,*区县*,所在区,*地区*,district")},
        {u8("银行账号"), u8("账号,银行账号,开户行账号,帐号")},
        {u8("开户银行"), u8("开户行,开户银行,银行名称,银行")},
        {u8("物品内容"), u8("物品内容,内件说明,商品名称,宝贝名称,宝贝标题,商品标题,商品,商品信息")},
        {u8("重量"), u8("重量,计费重量,weight")},
        {u8("国家"), u8("国家,country")},
        {u8("备注"), u8("备注,买家留言,买家备注,订单备注,客户备注,*留言*")},
        {u8("目的站"), u8("目的地,目的站,城市")},
        {u8("件数"), u8("件数,数量,宝贝总数量,商品数量,购买数量,订购数量,*数量*")},
        {u8("费用"), u8("费用,总费用,费用合计")},
        {u8("订单号"), u8("\t订单编号,订单ID,订单号,订单编码,主订单编号")},
        {u8("会员ID"), u8("QQ,旺旺,会员ID,客户编号,买家昵称,下单帐号,下单账号")},
        {u8("保价金额"), u8("保价金额,声明价值,保险金额")},
        {u8("保价费"), u8("保价费,保险费")},
        {u8("运费"), u8("运费,运输费")},
        {u8("加急费"), u8("加急费")},
        {u8("包装费"), u8("包装费")},
        {u8("体积"), u8("体积")},
        {u8("代收金额"), u8("代收金额,代收金额小写,代收款")},
        {u8("手续费"), u8("手续费,代收费")},
        {u8("金额大写1"), u8("金额大写1,金额")},
        {u8("自定义3"), u8("自定义3")},
        {u8("自定义4"), u8("自定义4")},
        {u8("自定义5"), u8("自定义5")},
        {u8("助记码"), u8("助记码")},
        {u8("批打分组"), u8("分组,批打分组,导入分组")},
        // Added after the rows above, which keep their order.
        {u8("邮编"), u8("邮编,邮政编码,*邮编*,邮码,zip,postcode")},
    };
    return rows;
}

bool insertMatchColumnSeedRows(QSqlDatabase db, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "INSERT INTO MatchColumn(MatchType, ItemName, SourceName, ShowOrd) VALUES(?, ?, ?, 0)"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    for (const auto& [item, sources] : matchColumnSeedRows()) {
        // Each row gets the same match type, bound again for every execution.
        q.addBindValue(receiverImportMatchType());
        q.addBindValue(item);
        q.addBindValue(sources);
        if (!exec(q, error)) return false;
    }
    return true;
}

bool seedShippedData(QSqlDatabase db, QString* error) {
    // The && chain stops at the first failure, so error holds that inserter's text and later
    // inserters do not run.
    return insertOptions(db, error) && insertCurrencies(db, error) && insertProvinces(db, error) &&
           insertDictionaries(db, error) && insertMatchColumnSeedRows(db, error);
}

bool writeShippedPictures(const QString& imageDir, QString* error) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(imageDir)) {
        if (error) *error = QStringLiteral("无法创建文件夹：%1").arg(imageDir);
        return false;
    }
    const QDir dir(imageDir);
    const QString boot = dir.filePath(QStringLiteral("Sys_boot.jpg"));
    const QString bg = dir.filePath(QStringLiteral("sys_bg.jpg"));
    // The existence check skips painting a picture that is already there; savePictureIfMissing
    // checks again before writing.
    if (!QFileInfo::exists(boot) && !savePictureIfMissing(drawSplash(), boot, 85, error)) return false;
    if (!QFileInfo::exists(bg) && !savePictureIfMissing(drawBackground(), bg, 85, error)) return false;
    return true;
}

bool savePictureIfMissing(const QImage& img, const QString& file, int quality, QString* error) {
    const QFileInfo target(file);
    // A symbolic link counts as present even when its target is missing, so it is never replaced.
    if (target.exists() || target.isSymLink()) return true;
    // Hidden and unique, so two starts never share or delete each other's file.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral("-XXXXXX.part"));
    // Sets the message and returns false, so every failing step can end with a single return
    // fail(...).
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("无法写入图片 %1：%2").arg(file, why);
        return false;
    };
    if (!temp.open()) return fail(temp.errorString());
    // Flushing and checking the file's error state makes a failed disk write show up here rather
    // than after the rename.
    if (!img.save(&temp, "JPG", quality) || !temp.flush() || temp.error() != QFile::NoError)
        return fail(temp.error() != QFile::NoError ? temp.errorString() : QStringLiteral("图片编码失败"));
    temp.close();
    // rename() that never replaces: a picture that appeared meanwhile stays.
    if (!QFile::rename(temp.fileName(), file) && !QFileInfo::exists(file))
        return fail(QStringLiteral("无法改名"));
    // The temporary file was private; the picture gets what any new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(file).constData(), 0666 & ~mask);
    return true;
}

}  // namespace store
