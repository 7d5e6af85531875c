/*
 * Parses a line-based layout text into a FormLayout and renders it as a preview image. parseLayout
 * resets the output and passes each line to Parser. Parser turns each element verb into drawing
 * records (rectangles, lines, captions) and input fields, and carries the current field and
 * caption font sizes from one line to the next. After all lines parse, parseLayout rejects any
 * field that lies outside the paper. All coordinates and sizes are in 0.1 mm; drawFormPicture
 * replays only the drawing list, at 96 dpi, and draws text only when a GUI application exists.
 */
#include "templates/form_layout.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <cmath>

namespace templates {

namespace {

// Three parallel arrays of 11 entries indexed by column position. kFigureUnits supplies the
// suffixes of the item names; the other two supply the captions drawn for figure and capital
// columns.
const char* const kFigureUnits[] = {"YY", "QW", "BW", "SW", "WY", "QY", "BY", "SY", "Y", "J", "F"};
const char* const kFigureCaptions[] = {"亿", "千", "百", "十", "万", "千", "百", "十", "元", "角", "分"};
const char* const kCapitalCaptions[] = {"亿", "仟", "佰", "拾", "万", "仟", "佰", "拾", "元", "角", "分"};

// 0.1 mm per point.
constexpr double kPt = 3.528;

// One element's arguments: key=value options, the four bare flag words, and every other token as a
// positional argument, in order.
struct Args {
    QStringList pos;
    QHash<QString, QString> opt;
    QSet<QString> flags;
};

// A token is an option only when '=' comes after its first character, so "=5" stays positional. A
// repeated key overwrites the earlier value.
Args splitArgs(const QStringList& tokens) {
    Args a;
    for (const QString& t : tokens) {
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0) a.opt.insert(t.left(eq), t.mid(eq + 1));
        else if (t == QLatin1String("b") || t == QLatin1String("hide") ||
                 t == QLatin1String("units") || t == QLatin1String("cjk"))
            a.flags.insert(t);
        else a.pos << t;
    }
    return a;
}

// Lines split on spaces, so '~' stands for a space and '|' for a line break: "A~B|C" becomes "A
// B", then "C" on the next line.
QString word(const QString& t) {
    QString s = t;
    s.replace(u'~', u' ');
    s.replace(u'|', u'\n');
    return s;
}

// Width of a caption in 0.1 mm, estimated: a Chinese character is one em,
// anything else a little over half of one.
int textWidth(const QString& text, double pt) {
    // For example, two Chinese characters at 9 pt give 2 × 9 × 3.528 ≈ 63.5, rounded to 64. Code
    // points below U+2E80 count as 0.55 em.
    double w = 0;
    for (QChar c : text) w += (c.unicode() < 0x2E80 ? 0.55 : 1.0) * pt * kPt;
    return int(std::lround(w));
}

class Parser {
public:
    // out and error stay owned by the caller; error may be null.
    Parser(FormLayout* out, QString* error) : out_(out), error_(error) {}

    // Blank lines and lines starting with '#' are skipped. The first token picks the element;
    // "each" gets the raw tokens because its element text must be expanded before it is split into
    // arguments.
    bool line(const QString& raw, int lineNo) {
        lineNo_ = lineNo;
        const QString text = raw.trimmed();
        if (text.isEmpty() || text.startsWith(u'#')) return true;
        const QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
        const QString verb = tokens.first();
        if (verb == QLatin1String("each")) return each(tokens.mid(1), lineNo);
        const Args a = splitArgs(tokens.mid(1));
        if (verb == QLatin1String("paper")) return colour(a, &out_->paper);
        if (verb == QLatin1String("ink")) return colour(a, &out_->ink);
        // font and capfont change the defaults for every later line, so where they sit in the text
        // matters.
        if (verb == QLatin1String("font")) return number(a, 0, &font_);
        if (verb == QLatin1String("capfont")) return number(a, 0, &capFont_);
        if (verb == QLatin1String("rect")) return rect(a);
        if (verb == QLatin1String("hl") || verb == QLatin1String("vl")) return rule(a, verb == QLatin1String("hl"));
        if (verb == QLatin1String("text")) return textItem(a);
        if (verb == QLatin1String("head")) return head(a);
        if (verb == QLatin1String("field")) return fieldItem(a);
        if (verb == QLatin1String("cell")) return cell(a);
        if (verb == QLatin1String("boxes")) return boxes(a);
        if (verb == QLatin1String("fig")) return figures(a);
        if (verb == QLatin1String("dx")) return capitals(a);
        if (verb == QLatin1String("check")) return check(a);
        if (verb == QLatin1String("line")) return lineItem(a);
        return fail(QStringLiteral("unknown element '%1'").arg(verb));
    }

private:
    bool fail(const QString& why) {
        // lineNo_ is the text line being parsed; lines produced by "each" report the number of the
        // "each" line.
        if (error_) *error_ = QStringLiteral("layout line %1: %2").arg(lineNo_).arg(why);
        return false;
    }

    // Reads positional token i as an int. A missing or non-numeric token sets the error and
    // returns false, so the caller just stops.
    bool number(const Args& a, int i, int* v) {
        if (i >= a.pos.size()) return fail(QStringLiteral("missing number"));
        bool ok = false;
        *v = a.pos[i].toInt(&ok);
        return ok || fail(QStringLiteral("bad number '%1'").arg(a.pos[i]));
    }

    // Fills the pointers from consecutive positional tokens starting at from, and stops at the
    // first bad one.
    bool numbers(const Args& a, int from, std::initializer_list<int*> vs) {
        int i = from;
        for (int* v : vs)
            if (!number(a, i++, v)) return false;
        return true;
    }

    // Accepts any name QColor recognises, such as "white" or "#f0f0e0".
    bool colour(const Args& a, QColor* c) {
        if (a.pos.isEmpty() || !QColor::isValidColorName(a.pos[0]))
            return fail(QStringLiteral("bad colour"));
        *c = QColor::fromString(a.pos[0]);
        return true;
    }

    // Reads the pen=N option, default 3; a non-numeric value becomes 0.
    int penOf(const Args& a, int def = 3) const { return a.opt.value(QStringLiteral("pen"), QString::number(def)).toInt(); }

    // These helpers append to out_->drawing, which is drawn in order, so later elements paint over
    // earlier ones.
    void drawRect(int x, int y, int w, int h, int pen = 3) {
        LayoutDrawing d;
        d.kind = LayoutDrawing::Rect;
        d.x = x, d.y = y, d.w = w, d.h = h, d.pen = pen;
        out_->drawing.push_back(d);
    }
    void drawLine(int x, int y, int w, int h, int pen = 3) {
        LayoutDrawing d;
        d.kind = LayoutDrawing::Line;
        d.x = x, d.y = y, d.w = w, d.h = h, d.pen = pen;
        out_->drawing.push_back(d);
    }
    void drawText(int x, int y, int w, int h, const QString& text, double pt, int align, bool bold) {
        LayoutDrawing d;
        d.kind = LayoutDrawing::Text;
        d.x = x, d.y = y, d.w = w, d.h = h;
        d.text = text, d.pt = pt, d.align = align, d.bold = bold;
        out_->drawing.push_back(d);
    }

    // Codes are l = 0 (left), c = 1 (centre) and r = 2 (right), the same values drawFormPicture
    // reads. Anything else, including empty, gives def.
    static int alignOf(const QString& a, int def = 0) {
        if (a == QLatin1String("c")) return 1;
        if (a == QLatin1String("r")) return 2;
        if (a == QLatin1String("l")) return 0;
        return def;
    }

    // A field with the item options of a; h of 0 keeps the given height.
    bool addField(const QString& name, int x, int y, int w, int h, const Args& a,
                  const QString& type = QString(), int defaultAlign = 0) {
        LayoutField f;
        // Names are upper-cased, and a second field with the same name in any case is refused, so
        // each item appears once per layout.
        f.name = name.toUpper();
        if (out_->field(f.name)) return fail(QStringLiteral("item %1 placed twice").arg(f.name));
        f.type = type;
        f.x = x, f.y = y, f.w = w, f.h = h;
        f.fontSize = a.opt.value(QStringLiteral("f"), QString::number(font_)).toInt();
        // The sizes build on each other: with f=10 and no options, breakFontSize is max(6, 9) = 9
        // and lineHeight is round(9 × 4.4) = 40.
        f.breakFontSize = a.opt.value(QStringLiteral("bf"), QString::number(std::max(6, f.fontSize - 1))).toInt();
        f.lineHeight = a.opt.value(QStringLiteral("lh"), QString::number(int(std::lround(f.breakFontSize * 4.4)))).toInt();
        const QString bn = a.opt.value(QStringLiteral("bn"));
        // bn=auto estimates characters per line from the width: w 600 at font 10 gives 600 / 35.28
        // = 17, and at least 1.
        if (bn == QLatin1String("auto"))
            f.breakNum = QString::number(std::max(1, int(w / (f.fontSize * kPt))));
        else f.breakNum = bn;
        if (a.opt.contains(QStringLiteral("fit"))) f.fitParam = a.opt.value(QStringLiteral("fit"));
        f.align = QString::number(alignOf(a.opt.value(QStringLiteral("a")), defaultAlign));
        f.bold = a.flags.contains(QStringLiteral("b"));
        f.show = !a.flags.contains(QStringLiteral("hide"));
        f.initValue = word(a.opt.value(QStringLiteral("init")));
        // The check runs after all options are read; a non-numeric f= reads as 0 and also fails
        // here.
        if (f.fontSize < 5 || f.fontSize > 72) return fail(QStringLiteral("bad font size"));
        out_->fields.push_back(f);
        return true;
    }

    // Height of a one-line box for the item's font.
    int lineBox(const Args& a) const {
        // For example, font 10 gives 10 × 3.528 × 1.6 ≈ 56 tenths of a mm.
        const int f = a.opt.value(QStringLiteral("f"), QString::number(font_)).toInt();
        return int(std::lround(f * kPt * 1.6));
    }

    bool rect(const Args& a) {
        int x, y, w, h;
        if (!numbers(a, 0, {&x, &y, &w, &h})) return false;
        drawRect(x, y, w, h, penOf(a));
        return true;
    }

    bool rule(const Args& a, bool horizontal) {
        int x, y, len;
        if (!numbers(a, 0, {&x, &y, &len})) return false;
        // A rule is a Line drawing with zero height or zero width.
        if (horizontal) drawLine(x, y, len, 0, penOf(a));
        else drawLine(x, y, 0, len, penOf(a));
        return true;
    }

    bool textItem(const Args& a) {
        int x, y, w, h;
        if (!numbers(a, 0, {&x, &y, &w, &h})) return false;
        if (a.pos.size() < 5) return fail(QStringLiteral("text without words"));
        // The size comes from pt=, or else the current caption font.
        drawText(x, y, w, h, word(a.pos[4]), a.opt.value(QStringLiteral("pt"), QString::number(capFont_)).toDouble(),
                 alignOf(a.opt.value(QStringLiteral("a"))), a.flags.contains(QStringLiteral("b")));
        return true;
    }

    // each FROM..TO Y0 DY ELEMENT: the element once per n, '$' replaced by n
    // and '@' by Y0 + (n - FROM) * DY.
    bool each(const QStringList& tokens, int lineNo) {
        if (tokens.size() < 4) return fail(QStringLiteral("each needs a range, a start, a step and an element"));
        const QStringList range = tokens[0].split(QStringLiteral(".."));
        bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
        // For example, "each 1..3 100 50 field X$ 10 @ 200 40" places X1 at y 100, X2 at y 150 and
        // X3 at y 200.
        const int from = range.value(0).toInt(&ok1), to = range.value(1).toInt(&ok2);
        const int y0 = tokens[1].toInt(&ok3), dy = tokens[2].toInt(&ok4);
        // A missing part of the range reads as empty and fails toInt; to < from is refused, and to
        // == from runs once.
        if (range.size() != 2 || !ok1 || !ok2 || !ok3 || !ok4 || to < from)
            return fail(QStringLiteral("bad each"));
        // Each expanded copy goes back through line(), so a nested "each" works and errors carry
        // the "each" line's number.
        const QString element = tokens.mid(3).join(u' ');
        for (int n = from; n <= to; ++n) {
            QString e = element;
            e.replace(u'$', QString::number(n));
            e.replace(u'@', QString::number(y0 + (n - from) * dy));
            if (!line(e, lineNo)) return false;
        }
        return true;
    }

    // A framed caption: a rectangle with the text centred in it (align 1).
    bool head(const Args& a) {
        int x, y, w, h;
        if (!numbers(a, 0, {&x, &y, &w, &h})) return false;
        if (a.pos.size() < 5) return fail(QStringLiteral("head without words"));
        drawRect(x, y, w, h, penOf(a));
        drawText(x, y, w, h, word(a.pos[4]), a.opt.value(QStringLiteral("pt"), QString::number(capFont_)).toDouble(),
                 1, a.flags.contains(QStringLiteral("b")));
        return true;
    }

    bool fieldItem(const Args& a) {
        int x, y, w, h;
        // The first positional token is the item name, and the coordinates follow it.
        if (a.pos.isEmpty() || !numbers(a, 1, {&x, &y, &w, &h})) return false;
        return addField(a.pos[0], x, y, w, h, a);
    }

    bool cell(const Args& a) {
        int x, y, w, h;
        if (!numbers(a, 0, {&x, &y, &w, &h})) return false;
        if (a.pos.size() < 6) return fail(QStringLiteral("cell needs a caption and an item"));
        // "-" means no caption. An item of "-", checked below, gives a frame with a caption and no
        // field.
        const QString caption = a.pos[4] == QLatin1String("-") ? QString() : word(a.pos[4]);
        const QString name = a.pos[5];
        drawRect(x, y, w, h, penOf(a));
        const bool top = a.opt.value(QStringLiteral("cap")) == QLatin1String("top");
        const double pt = capFont_;
        // Without a caption, the field is inset 15 on each side horizontally and 8 vertically.
        int fx = x + 15, fy = y + 8, fw = w - 30, fh = h - 16;
        if (!caption.isEmpty()) {
            if (top) {
                // cap=top puts the caption in a strip 1.3 lines high with the field below it.
                // Otherwise the caption takes a left strip as wide as its estimated text plus 24,
                // and the field fills the rest with a right margin of 10.
                const int ch = int(std::lround(pt * kPt * 1.3));
                drawText(x + 12, y + 6, w - 24, ch, caption, pt, 0, false);
                fy = y + 6 + ch;
                fh = y + h - 8 - fy;
            } else {
                const int cw = textWidth(caption, pt) + 24;
                drawText(x + 12, y, cw, h, caption, pt, 0, false);
                fx = x + 12 + cw;
                fw = x + w - 10 - fx;
            }
        }
        if (name == QLatin1String("-")) return true;
        const bool multiLine = a.opt.contains(QStringLiteral("bn"));
        // A single-line field shrinks to one line box and is centred vertically. For example, cell
        // h 120 at font 10 gives fh 104 and a box of 56, so fy moves down 24.
        if (!multiLine) {
            const int lh = std::min(fh, lineBox(a));
            fy += (fh - lh) / 2;
            fh = lh;
        }
        // Fails rather than place a field smaller than 20 tenths of a mm in either direction.
        if (fw < 20 || fh < 20) return fail(QStringLiteral("cell too small for %1").arg(name));
        return addField(name, fx, fy, fw, fh, a);
    }

    bool boxes(const Args& a) {
        int x, y, n, pitch, h;
        // Syntax is boxes NAME X Y N PITCH H: N rectangles PITCH apart drawn with pen 2, with
        // units= captions above the first boxes.
        if (a.pos.isEmpty() || !numbers(a, 1, {&x, &y, &n, &pitch, &h})) return false;
        const QStringList units = a.opt.value(QStringLiteral("units")).split(u',', Qt::SkipEmptyParts);
        for (int i = 0; i < n; ++i) {
            drawRect(x + i * pitch, y, pitch, h, 2);
            if (i < units.size())
                drawText(x + i * pitch, y - 40, pitch, 38, units[i], 7.5, 1, false);
        }
        const int f = a.opt.value(QStringLiteral("f"), QString::number(font_)).toInt();
        const double em = a.flags.contains(QStringLiteral("cjk")) ? 1.0 : 0.55;
        // Offsets the field so one character sits centred in the first box: pitch 50 at font 10
        // with Latin text gives (50 − 19.4) / 2 ≈ 15.
        const int off = std::max(0, int(std::lround((pitch - f * kPt * em) / 2)));
        const int fh = std::min(h - 6, lineBox(a));
        Args b = a;
        // fit is set to the pitch and alignment is forced to left, replacing any values the user
        // gave.
        b.opt.insert(QStringLiteral("fit"), QString::number(pitch));
        b.opt.insert(QStringLiteral("a"), QStringLiteral("l"));
        return addField(a.pos[0], x + off, y + (h - fh) / 2, n * pitch - off, fh, b);
    }

    bool figures(const Args& a) {
        int x, y, cw, h;
        if (a.pos.isEmpty() || !numbers(a, 1, {&x, &y, &cw, &h})) return false;
        // The suffix ("-" for none) lets one layout hold several figure rows with distinct item
        // names.
        const QString suffix = a.pos[0] == QLatin1String("-") ? QString() : a.pos[0];
        const int fh = std::min(h - 6, lineBox(a));
        // Eleven columns, one per kFigureUnits entry. Column 9 gets the heavier pen 4, and each
        // field is centred by the default align of 1.
        for (int i = 0; i < 11; ++i) {
            const int cx = x + i * cw;
            drawRect(cx, y, cw, h, i == 9 ? 4 : 2);
            if (a.flags.contains(QStringLiteral("units")))
                drawText(cx, y - 40, cw, 38, QString::fromUtf8(kFigureCaptions[i]), 7.5, 1, false);
            if (!addField(QStringLiteral("ZD") + QLatin1String(kFigureUnits[i]) + suffix, cx + 2,
                          y + (h - fh) / 2, cw - 4, fh, a, QString(), 1))
                return false;
        }
        return true;
    }

    // Each capital column is a value box cw wide followed by a caption box uw wide that holds no
    // field.
    bool capitals(const Args& a) {
        int x, y, cw, uw, h;
        if (!numbers(a, 0, {&x, &y, &cw, &uw, &h})) return false;
        const int fh = std::min(h - 6, lineBox(a));
        for (int i = 0; i < 11; ++i) {
            const int cx = x + i * (cw + uw);
            drawRect(cx, y, cw, h, 2);
            drawText(cx + cw, y, uw, h, QString::fromUtf8(kCapitalCaptions[i]), capFont_, 1, false);
            if (!addField(QStringLiteral("ZDDX") + QLatin1String(kFigureUnits[i]), cx + 2,
                          y + (h - fh) / 2, cw - 4, fh, a, QString(), 1))
                return false;
        }
        return true;
    }

    bool check(const Args& a) {
        int n, x, y;
        if (!numbers(a, 0, {&n, &x, &y})) return false;
        if (a.pos.size() < 4) return fail(QStringLiteral("check without caption"));
        // n must be 0–12. checkTitles is padded with empty entries until index n exists, so n 3 on
        // an empty list adds four.
        if (n < 0 || n > 12) return fail(QStringLiteral("check number out of range"));
        const QString caption = word(a.pos[3]);
        // A fixed 40 × 40 box, which the field covers exactly.
        drawRect(x, y, 40, 40, 3);
        drawText(x + 50, y - 10, textWidth(caption, capFont_) + 10, 60, caption, capFont_, 0, false);
        while (out_->checkTitles.size() <= n) out_->checkTitles << QString();
        out_->checkTitles[n] = caption;
        return addField(QStringLiteral("DEFCHECK%1").arg(n), x, y, 40, 40, a, QString(), 1);
    }

    bool lineItem(const Args& a) {
        int x, y, w, h;
        if (a.pos.isEmpty() || !numbers(a, 1, {&x, &y, &w, &h})) return false;
        drawLine(x, y, w >= h ? w : 0, w >= h ? 0 : h, penOf(a));
        Args b = a;
        // A pen thicker than 4 marks the field bold.
        if (penOf(a) > 4) b.flags.insert(QStringLiteral("b"));
        return addField(a.pos[0], x, y, w, h, b, QStringLiteral("LINE"));
    }

    FormLayout* out_;
    QString* error_;
    int lineNo_ = 0;
    // The field font is 10 pt and the caption font 9 pt until font or capfont lines change them.
    int font_ = 10;
    int capFont_ = 9;
};

}  // namespace

// Case-insensitive linear search. The returned pointer points into fields and stays valid only
// until the vector changes.
const LayoutField* FormLayout::field(const QString& name) const {
    for (const LayoutField& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// out is reset first, so a failed parse leaves it partly filled. The bounds check runs only after
// every line has parsed.
bool parseLayout(const QString& text, int paperWidth, int paperHeight, FormLayout* out,
                 QString* error) {
    *out = FormLayout();
    out->paperWidth = paperWidth;
    out->paperHeight = paperHeight;
    Parser p(out, error);
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
        if (!p.line(lines[i], i + 1)) return false;
    for (const LayoutField& f : out->fields) {
        // Fields must lie inside the paper; drawings are not checked.
        if (f.x < 0 || f.y < 0 || f.x + f.w > paperWidth || f.y + f.h > paperHeight) {
            if (error) *error = QStringLiteral("item %1 lies outside the paper").arg(f.name);
            return false;
        }
    }
    return true;
}

// 96 screen pixels per 254 tenths of a mm (one inch), so 2100 gives 794.
int tenthMmToScreen(int tenthMm) { return int(std::lround(tenthMm * 96.0 / 254.0)); }

QImage drawFormPicture(const FormLayout& layout) {
    const int w = tenthMmToScreen(layout.paperWidth);
    const int h = tenthMmToScreen(layout.paperHeight);
    QImage img(w, h, QImage::Format_RGB32);
    // 3780 dots per metre is 96 dpi, so the image reports the scale it was drawn at.
    img.setDotsPerMeterX(3780);  // 96 dpi
    img.setDotsPerMeterY(3780);
    img.fill(layout.paper);
    // Text needs fonts, which need a QGuiApplication; under a plain core application the picture
    // gets lines and boxes only.
    const bool fonts = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double s = 96.0 / 254.0;
    auto px = [s](int v) { return v * s; };
    for (const LayoutDrawing& d : layout.drawing) {
        QPen pen(layout.ink);
        // Pen width is scaled from tenths of a mm but never falls below 0.8 pixels: pen 2 gives
        // 0.76, raised to 0.8.
        pen.setWidthF(std::max(0.8, d.pen * s));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (d.kind) {
        case LayoutDrawing::Rect:
            p.drawRect(QRectF(px(d.x), px(d.y), px(d.w), px(d.h)));
            break;
        case LayoutDrawing::Line:
            p.drawLine(QPointF(px(d.x), px(d.y)), QPointF(px(d.x + d.w), px(d.y + d.h)));
            break;
        case LayoutDrawing::Text: {
            if (!fonts) break;
            QFont f;
            // Bold text prefers a sans family and other text a serif one, each with the other
            // family as fallback.
            f.setFamilies(d.bold ? QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")}
                                 : QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
            // Converts points to pixels at 96 dpi, with a minimum of 6: 9 pt gives 12.
            f.setPixelSize(std::max(6, int(std::lround(d.pt * 96.0 / 72.0))));
            f.setBold(d.bold);
            p.setFont(f);
            const Qt::Alignment a = (d.align == 1 ? Qt::AlignHCenter : d.align == 2 ? Qt::AlignRight : Qt::AlignLeft) |
                                    Qt::AlignVCenter;
            // TextDontClip lets a caption spill past its rectangle instead of being cut off.
            p.drawText(QRectF(px(d.x), px(d.y), px(d.w), px(d.h)), int(a) | Qt::TextDontClip, d.text);
            break;
        }
        }
    }
    return img;
}

}  // namespace templates
