/*
 * Draws template items onto a Canvas. Positions and sizes in tenths of a millimetre become pixels
 * at the canvas resolution, rounded half to even, less the unprintable offset. Text is split at a
 * separator and broken into lines by GBK width, then drawn whole or character by character. The
 * helpers signal failure by throwing DrawError; the public ItemRenderer methods catch it, so a
 * failed item returns false, and printCheckItem also sends one message to the sink. Font names
 * from the templates are mapped to CJK families once per process.
 */
#include "printing/item_renderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QSqlQuery>
#include <QVariant>
#include <limits>
#include <mutex>

#include "platform/gbk.h"
#include "platform/message_sink.h"
#include "printing/amount_words.h"

namespace printing {

namespace {

// The reason an item could not be drawn; reported once per item.
struct DrawError {
    QString why;
};

// num ÷ den rounded to the nearest integer, halves to even (den > 0).
qint64 divideHalfEven(qint64 num, qint64 den) {
    // Example: −7 ÷ 2 gives q = −3 and r = −1, corrected to q = −4 and r = 1; the half then stays
    // at −4 because −4 is even. 7 ÷ 2 rounds up to 4 because 3 is odd.
    qint64 q = num / den;
    qint64 r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
}

int toPixels(qint64 tenths, int dpi) {
    const auto px = tenthsToPixels(tenths, dpi);
    if (!px) throw DrawError{QStringLiteral("position out of range")};
    return *px;
}

// How far apart two positions are, kept inside an int.
int cellsApart(int a, int b) {
    return int(std::min<qint64>(std::abs(qint64(a) - b), std::numeric_limits<int>::max()));
}

// A position computed in 64 bits, as the int the painter takes.
int onPage(qint64 v) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw DrawError{QStringLiteral("position out of range")};
    return int(v);
}

// A point on the page: each axis loses its own unprintable margin. A top
// above the printable area by more than two pixels is pinned at -3.
QPoint pagePoint(const Canvas& c, qint64 x, qint64 y) {
    const qint64 px = qint64(toPixels(x, c.dpiX)) - c.offsetX;
    qint64 py = qint64(toPixels(y, c.dpiY)) - c.offsetY;
    // A top at y 0 with a printable offset of 50 pixels would be −50 and is drawn at −3 instead; x
    // has no such pin.
    if (py < -2) py = -3;
    if (px < std::numeric_limits<int>::min() || px > std::numeric_limits<int>::max() ||
        py > std::numeric_limits<int>::max())
        throw DrawError{QStringLiteral("position out of range")};
    return QPoint(int(px), int(py));
}

// Characters as the user sees them: a surrogate pair stays together.
QStringList characters(const QString& text) {
    QStringList out;
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate at the very end, without its pair, is taken alone.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        out << text.mid(i, n);
        i += n;
    }
    return out;
}

bool hasDoubleWidth(const QString& text) { return platform::gbkByteLength(text) > text.size(); }

void drawText(const Canvas& c, int x, int y, const QString& text, const QString& fontName,
              const QString& color, int fontSize, int bold, int italic, int underline, int boxWidth,
              int align) {
    if (text.trimmed().isEmpty()) return;
    QPoint at = pagePoint(c, x, y);
    // Position and width are converted before the painter is checked, so a range failure is
    // reported ahead of a missing document.
    const int widthPx = toPixels(boxWidth, c.dpiX);
    QPainter* p = c.painter;
    if (!p) throw DrawError{QStringLiteral("no print document is open")};
    p->setFont(itemFont(fontName, fontSize, bold > 0, italic > 0, underline > 0));
    p->setPen(windowsColor(color));
    const QFontMetrics fm = p->fontMetrics();
    qint64 left = at.x();
    // align 1 centres the text in the box and 2 right-aligns it; any other value keeps it at the
    // left. A 100-pixel text in a 300-pixel box moves 100 pixels right when centred, and a text
    // wider than the box moves left of x.
    if (align == 1 || align == 2) {
        const int textWidth = fm.horizontalAdvance(text);
        if (align == 1)
            left += divideHalfEven(qint64(widthPx) - textWidth, 2);
        else
            left += qint64(widthPx) - textWidth;
    }
    // The point is the top-left of the character cell, as printers place text.
    p->drawText(QPoint(onPage(left), onPage(qint64(at.y()) + fm.ascent())), text);
}

void drawSpaced(const Canvas& c, int x, int y, const QString& text, const QString& fontName,
                const QString& color, int fontSize, const QString& pitch, int bold, int italic,
                int underline, int boxWidth, int align) {
    if (text.trimmed().isEmpty()) return;
    // With a numeric pitch, each character is drawn on its own, step tenths after the one before,
    // each still aligned within the full boxWidth. A pitch that passes isNumberText but not toInt
    // fails the item.
    if (!pitch.isEmpty() && isNumberText(pitch)) {
        bool ok = false;
        const int step = pitch.toInt(&ok);
        if (!ok) throw DrawError{QStringLiteral("character pitch is not a whole number: ") + pitch};
        qint64 cx = x;
        for (const QString& ch : characters(text)) {
            drawText(c, onPage(cx), y, ch, fontName, color, fontSize, bold, italic, underline, boxWidth, align);
            cx += step;
        }
        return;
    }
    drawText(c, x, y, text, fontName, color, fontSize, bold, italic, underline, boxWidth, align);
}

void drawLine(const Canvas& c, int x, int y, int height, int bold, int width) {
    const QPoint from = pagePoint(c, x, y);
    // Both lengths are converted whatever the direction, so either one out of range fails the
    // line.
    const int widthPx = toPixels(width, c.dpiX);
    const int heightPx = toPixels(height, c.dpiY);
    QPainter* p = c.painter;
    if (!p) throw DrawError{QStringLiteral("no print document is open")};
    QPen pen(Qt::black);
    pen.setWidth(bold > 0 ? 2 : 1);
    pen.setCapStyle(Qt::FlatCap);
    p->setPen(pen);
    // The line runs down when the item is narrower than it is tall, otherwise across; flat caps
    // keep its ends at the given length. A bold line is 2 pixels wide, else 1.
    if (width < height)
        p->drawLine(from, QPoint(from.x(), onPage(qint64(from.y()) + heightPx)));
    else
        p->drawLine(from, QPoint(onPage(qint64(from.x()) + widthPx), from.y()));
}

template <typename F>
bool catching(QString* error, F&& f) {
    // Only DrawError is turned into false; any other exception goes on to the caller.
    try {
        f();
        return true;
    } catch (const DrawError& e) {
        if (error) *error = e.why;
        return false;
    }
}

std::optional<templates::TemplateItem> readItem(QSqlDatabase db, int templateId, const QString& name) {
    QSqlQuery q(db);
    // A prepare or exec failure throws, and no matching row gives nullopt. With duplicate names,
    // the row with the lowest ID is used.
    if (!q.prepare(QStringLiteral(
            "SELECT CtlType, CtlX, CtlY, CtlW, CtlH, CtlLH, CtlFontName, CtlFontSize, CtlFontColor, "
            "BreakFontSize, Bold, Italic, UnderLine, FitParam, BreakNum, Align, CtlName "
            "FROM CKControl WHERE CheckTypeID = ? AND CtlName = ? ORDER BY ID LIMIT 1")))
        throw DrawError{QStringLiteral("database")};
    q.addBindValue(templateId);
    q.addBindValue(name);
    if (!q.exec()) throw DrawError{QStringLiteral("database")};
    if (!q.next()) return std::nullopt;
    templates::TemplateItem i;
    i.templateId = templateId;
    i.type = q.value(0).toString();
    i.x = q.value(1).toInt();
    i.y = q.value(2).toInt();
    i.w = q.value(3).toInt();
    i.h = q.value(4).toInt();
    i.lineHeight = q.value(5).toInt();
    i.fontName = q.value(6).toString();
    i.fontSize = q.value(7).toInt();
    i.fontColor = q.value(8).toString();
    i.breakFontSize = q.value(9).toInt();
    i.bold = q.value(10).toInt() > 0;
    i.italic = q.value(11).toInt() > 0;
    i.underline = q.value(12).toInt() > 0;
    i.fitParam = q.value(13).toString();
    i.breakNum = q.value(14).toString();
    i.align = q.value(15).toString();
    i.name = q.value(16).toString();
    return i;
}

}  // namespace

std::optional<int> tenthsToPixels(qint64 tenths, int dpi) {
    if (dpi <= 0) return std::nullopt;
    // Keep the product inside 64 bits; such lengths are far out of range anyway.
    if (tenths > (qint64(1) << 40) || tenths < -(qint64(1) << 40)) return std::nullopt;
    const qint64 px = divideHalfEven(tenths * dpi, 254);
    if (px < std::numeric_limits<int>::min() || px > std::numeric_limits<int>::max()) return std::nullopt;
    return int(px);
}

void installFontSubstitutions() {
    static std::once_flag once;
    // The body runs once however often this is called. Qt uses a substitute list only when the
    // named family is not found, and tries its entries in order.
    std::call_once(once, [] {
        const QStringList serif = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
        const QStringList sans = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
        const QStringList mono = {QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC")};
        const char* serifNames[] = {"宋体", "新宋体", "仿宋", "仿宋_GB2312", "楷体", "楷体_GB2312",
                                    "华文宋体", "华文仿宋", "华文楷体", "华文中宋", "隶书", "华文隶书",
                                    "方正舒体", "方正姚体", "华文新魏", "华文行楷", "SimSun", "NSimSun",
                                    "FangSong", "FangSong_GB2312", "KaiTi", "KaiTi_GB2312", "STSong",
                                    "STFangsong", "STKaiti", "LiSu"};
        const char* sansNames[] = {"黑体", "微软雅黑", "幼圆", "华文细黑", "华文黑体", "SimHei",
                                   "Microsoft YaHei", "YouYuan", "STXihei", "STHeiti"};
        for (const char* n : serifNames) QFont::insertSubstitutions(QString::fromUtf8(n), serif);
        for (const char* n : sansNames) QFont::insertSubstitutions(QString::fromUtf8(n), sans);
        QFont::insertSubstitutions(QStringLiteral("Courier New"), mono);
    });
}

QFont itemFont(const QString& name, int pointSize, bool bold, bool italic, bool underline) {
    installFontSubstitutions();
    // An empty name becomes 宋体 and a size below 1 becomes 9 points.
    QFont f(name.isEmpty() ? QStringLiteral("宋体") : name);
    f.setPointSize(pointSize < 1 ? 9 : pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QColor windowsColor(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return Qt::black;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok || v < 0) return Qt::black;
    // The number is read as a Windows colour value with red in the low byte: 255 is red and
    // 16711680 is blue. Blank, non-numeric or negative text gives black.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

QStringList splitText(const QString& textIn, const QString& separator) {
    QStringList out;
    qsizetype from = 0;
    if (!separator.isEmpty()) {
        qsizetype at;
        while ((at = textIn.indexOf(separator, from)) >= 0) {
            out << textIn.mid(from, at - from);
            from = at + separator.size();
        }
    }
    // Only the last piece is trimmed. Example: "a,b ," with separator "," gives "a", "b " and an
    // empty piece; an empty separator returns the whole text, trimmed.
    out << textIn.mid(from).trimmed();
    return out;
}

QStringList breakTextByWidth(const QString& text, int n) {
    if (text.isEmpty()) return {};
    // n counts half-width cells, so a line holds 2n GBK bytes: an ASCII character counts 1 and any
    // other character, a surrogate pair included, counts 2.
    const qint64 width = 2 * qint64(n);
    // Where each character starts and how many GBK bytes it counts, found
    // once: every line is then cut in one pass (a long address no longer
    // costs the square of its length).
    std::vector<qsizetype> starts;
    std::vector<int> bytes;
    starts.reserve(size_t(text.size()) + 1);
    bytes.reserve(size_t(text.size()));
    qint64 total = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        starts.push_back(i);
        bytes.push_back(len == 1 && text.at(i).unicode() < 0x80 ? 1 : 2);
        total += bytes.back();
        i += len;
    }
    starts.push_back(text.size());
    // An n below 1, or a text that already fits, gives the text as one line.
    if (n < 1 || total <= width) return {text};
    QStringList out;
    const size_t count = bytes.size();
    size_t pos = 0;
    while (pos < count) {
        if (total <= width) {
            out << text.mid(starts[pos]);
            break;
        }
        // A line first takes n characters, which never exceed 2n bytes, then grows while it is
        // below the width, so it can end one byte over. Example: n = 4 and "ab中文cdef" (10 bytes)
        // give "ab中文cd" (8 bytes), then "ef".
        size_t take = std::min<size_t>(size_t(n), count - pos);
        qint64 line = 0;
        for (size_t i = pos; i < pos + take; ++i) line += bytes[i];
        while (line < width && pos + take < count) line += bytes[pos + take++];
        out << text.mid(starts[pos], starts[pos + take] - starts[pos]);
        total -= line;
        pos += take;
    }
    return out;
}

int getCellsWidth(QSqlDatabase db, int templateId, const QString& name1, int defaultWidth,
                  const QString& name2) {
    QSqlQuery q(db);
    // A failed query gives 0 and fewer than two matching rows give the default; otherwise the
    // result is the distance between the first two CtlX values returned.
    if (!q.prepare(QStringLiteral("SELECT CtlX FROM CKControl WHERE CheckTypeID = ? AND (CtlName = ? OR CtlName = ?)")))
        return 0;
    q.addBindValue(templateId);
    q.addBindValue(name1);
    q.addBindValue(name2);
    if (!q.exec()) return 0;
    std::vector<int> xs;
    while (q.next()) xs.push_back(q.value(0).toInt());
    if (xs.size() < 2) return defaultWidth;
    return cellsApart(xs[0], xs[1]);
}

int getCellsWidth(const std::vector<templates::TemplateItem>& items, const QString& name1,
                  int defaultWidth, const QString& name2) {
    std::vector<int> xs;
    // Names match without regard to case; the first two matches in list order are measured.
    for (const auto& i : items)
        if (i.name.compare(name1, Qt::CaseInsensitive) == 0 || i.name.compare(name2, Qt::CaseInsensitive) == 0)
            xs.push_back(i.x);
    if (xs.size() < 2) return defaultWidth;
    return cellsApart(xs[0], xs[1]);
}

ItemRenderer::ItemRenderer(platform::MessageSink& sink) : sink_(sink) { installFontSubstitutions(); }

bool ItemRenderer::printTextSpaced(const Canvas& canvas, int x, int y, const QString& text,
                                   const QString& fontName, const QString& color, int fontSize,
                                   const QString& pitch, int bold, int italic, int underline,
                                   int boxWidth, int align, QString* error) {
    return catching(error, [&] {
        drawSpaced(canvas, x, y, text, fontName, color, fontSize, pitch, bold, italic, underline,
                   boxWidth, align);
    });
}

bool ItemRenderer::printTextAt(const Canvas& canvas, int x, int y, const QString& text,
                               const QString& fontName, const QString& color, int fontSize, int bold,
                               int italic, int underline, int boxWidth, int align, QString* error) {
    return catching(error, [&] {
        drawText(canvas, x, y, text, fontName, color, fontSize, bold, italic, underline, boxWidth, align);
    });
}

bool ItemRenderer::printLineAt(const Canvas& canvas, int x, int y, int height, int bold, int width,
                               QString* error) {
    return catching(error, [&] { drawLine(canvas, x, y, height, bold, width); });
}

bool ItemRenderer::printCheckItem(const Canvas& canvas, QSqlDatabase db, int templateId, int xMove,
                                  int yMove, const QString& name, const QString& value,
                                  const QString& separator) {
    // A blank value draws nothing and succeeds without a query. A failed query reports the item
    // and fails; an item that is not found draws nothing and succeeds.
    if (value.trimmed().isEmpty()) return true;
    std::optional<templates::TemplateItem> item;
    try {
        item = readItem(db, templateId, name);
    } catch (const DrawError&) {
        sink_.error(QStringLiteral("打印") + name + QStringLiteral("出现错误！"), QStringLiteral("错误"));
        return false;
    }
    return printCheckItem(canvas, item ? &*item : nullptr, xMove, yMove, name, value, separator);
}

bool ItemRenderer::printCheckItem(const Canvas& canvas, const templates::TemplateItem* item, int xMove,
                                  int yMove, const QString& name, const QString& value,
                                  const QString& separator) {
    if (value.trimmed().isEmpty() || !item) return true;
    const bool ok = catching(nullptr, [&] {
        int align = 0;
        if (!item->align.trimmed().isEmpty()) {
            bool isInt = false;
            align = item->align.trimmed().toInt(&isInt);
            if (!isInt) throw DrawError{QStringLiteral("alignment is not a number")};
        }
        // When a value takes more than one line, the font size is never below 6.
        const int breakSize = std::max(item->breakFontSize, 6);
        // The moves are added in 64 bits, so an item near the int limits fails instead of
        // wrapping.
        const qint64 x0 = qint64(item->x) + xMove;
        const qint64 y0 = qint64(item->y) + yMove;
        if (x0 > std::numeric_limits<int>::max() || x0 < std::numeric_limits<int>::min() ||
            y0 > std::numeric_limits<int>::max() || y0 < std::numeric_limits<int>::min())
            throw DrawError{QStringLiteral("position out of range")};
        int x = int(x0);
        const int y = int(y0);
        // A BreakNum that is not an integer turns breaking off.
        const int breakWidth = isIntegerText(item->breakNum) ? item->breakNum.toInt() : -1;

        if (item->type.compare(QLatin1String("LINE"), Qt::CaseInsensitive) == 0) {
            drawLine(canvas, x, y, item->h, item->bold ? 1 : 0, item->w);
            return;
        }

        // Lines without a height of their own are 50 tenths apart.
        const int lineHeight = item->lineHeight < 1 ? 50 : item->lineHeight;
        const QString text = value.trimmed();
        const QStringList pieces = separator.isEmpty() || !text.contains(separator)
                                       ? QStringList{text}
                                       : splitText(text, separator);
        QStringList lines;
        for (const QString& piece : pieces) {
            // Empty pieces, such as the one between two adjacent separators, give no line; a value
            // made only of separators draws nothing and succeeds.
            if (piece.isEmpty()) continue;
            if (breakWidth < 1)
                lines << piece;
            else
                lines << breakTextByWidth(piece, breakWidth);
        }

        const bool oneLine = lines.size() == 1;
        // A single line keeps the item's font size; two or more lines all use breakSize.
        const int size = oneLine ? item->fontSize : breakSize;
        // Example: for a code of three half-width characters with printCellWidth 50, x moves 1 ×
        // 50 − 4 = 46 tenths left. A code with any double-width character moves 10 tenths left
        // instead.
        if (oneLine && !printMoneyCode.isEmpty() && text == printMoneyCode) {
            // The money code goes into the box just before the first figure.
            if (hasDoubleWidth(text))
                x = onPage(qint64(x) - 10);
            else if (characters(text).size() > 1 && printCellWidth > 0)
                x = onPage(qint64(x) - qint64(characters(text).size() - 2) * printCellWidth + 4);
        }
        for (int h = 0; h < lines.size(); ++h) {
            // Line h is drawn h line heights below the item's y.
            const qint64 lineY = qint64(y) + qint64(h) * lineHeight;
            if (lineY > std::numeric_limits<int>::max()) throw DrawError{QStringLiteral("position out of range")};
            drawSpaced(canvas, x, int(lineY), lines[h], item->fontName, item->fontColor, size,
                       item->fitParam, item->bold ? 1 : 0, item->italic ? 1 : 0, item->underline ? 1 : 0,
                       item->w, align);
        }
    });
    // Any DrawError inside the item gives one message naming the item; the sink is told nothing
    // else.
    if (!ok) sink_.error(QStringLiteral("打印") + name + QStringLiteral("出现错误！"), QStringLiteral("错误"));
    return ok;
}

}  // namespace printing
