/*
 * A QPaintEngine that writes a PDF 1.4 document straight to a QIODevice, and PdfDocument, the
 * paint device that hands it to QPainter. Drawing calls append content-stream operators to page_.
 * finishPage turns that text into a compressed stream object and a page object, and end() then
 * writes the fonts, the shared resources, the page tree, the catalog, the info dictionary and the
 * cross-reference table. Object numbers are reserved ahead of writing, so objects may refer to
 * ones written later, and offsets_ records where each one starts. Text arrives as glyphs the
 * painter has already shaped. Each font engine maps to a Face that collects the outlines it uses
 * into a CFF font with two-byte codes and a ToUnicode map. The call order is begin (through
 * QPainter), drawing, newPage between pages, and end.
 */
#include "printing/pdf_document.h"

#include <private/qfontengine_p.h>
#include <private/qrawfont_p.h>
#include <private/qtextengine_p.h>

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QPaintEngine>
#include <QRawFont>
#include <climits>
#include <cmath>
#include <vector>

#include "printing/cff_font.h"

namespace printing {

namespace {

// A number as PDF writes it: at most three decimals, no trailing zeros.
void putNumber(QByteArray& out, qreal v) {
    // Rounds to thousandths first and builds the digits right to left in buf. For example 2.0
    // gives milli 2000 and prints "2 ", while -0.5 gives 500 and prints "-0.5 ". The trailing
    // space lets an operator follow directly.
    qint64 milli = std::llround(v * 1000.0);
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = milli < 0;
    // The magnitude is taken unsigned so the sign is written only once, in front.
    quint64 m = negative ? quint64(-milli) : quint64(milli);
    int frac = int(m % 1000);
    m /= 1000;
    if (frac) {
        int digits = 3;
        // Trailing zeros are dropped from the fraction, so 250 becomes 25 with two digits, giving
        // ".25".
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i, frac /= 10) *--p = char('0' + frac % 10);
        *--p = '.';
    }
    // The do-while writes at least one digit, so 0.5 gets its leading "0".
    do {
        *--p = char('0' + m % 10);
        m /= 10;
    } while (m);
    if (negative) *--p = '-';
    out.append(p, end - p);
    out += ' ';
}

// Writes three components in 0..1 followed by spaces, ready for the "rg" or "RG" operator.
void putColor(QByteArray& out, const QColor& c) {
    putNumber(out, c.redF());
    putNumber(out, c.greenF());
    putNumber(out, c.blueF());
}

// Four upper-case hex digits of the low 16 bits; for example 300 gives "012C".
QByteArray hex16(quint32 v) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4) out[i] = digits[v & 0xF];
    return out;
}

// A text string of the document information: UTF-16BE with a byte order mark.
QByteArray textString(const QString& s) {
    // Each QChar is one UTF-16 unit, so a character beyond the BMP comes out as its two surrogate
    // units.
    QByteArray out("<FEFF");
    for (QChar c : s) out += hex16(c.unicode());
    out += '>';
    return out;
}

// The face's PostScript name (name table, ID 6), else its family and style.
QString postScriptName(const QRawFont& raw) {
    // u16 reads a big-endian 16-bit value, or -1 past the end. A missing or short table therefore
    // gives a negative count, the loop never runs, and the family-style fallback is used.
    const QByteArray t = raw.fontTable("name");
    auto u16 = [&](qsizetype at) {
        return at + 2 <= t.size() ? (quint8(t[at]) << 8) | quint8(t[at + 1]) : -1;
    };
    const int count = u16(2), strings = u16(4);
    for (int i = 0; i < count && strings >= 0; ++i) {
        // Name records are 12 bytes each after a 6-byte header. The platform is at +0, the name ID
        // at +6, the length at +8, and the offset at +10, relative to the string storage at
        // `strings`.
        const qsizetype r = 6 + qsizetype(i) * 12;
        const int platform = u16(r), nameId = u16(r + 6), length = u16(r + 8), offset = u16(r + 10);
        if (nameId != 6 || offset < 0 || strings + offset + length > t.size()) continue;
        const QByteArray bytes = t.mid(strings + offset, length);
        // The first usable ID-6 record wins: platform 1 is read as single bytes, platforms 3 and 0
        // as UTF-16BE, and records on other platforms are skipped.
        if (platform == 1) return QString::fromLatin1(bytes);
        if (platform == 3 || platform == 0) {
            QString s;
            for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
                s += QChar((quint8(bytes[k]) << 8) | quint8(bytes[k + 1]));
            return s;
        }
    }
    return raw.familyName() + u'-' + raw.styleName();
}

// A PDF name made of the letters and digits of the face's name.
QByteArray fontNameOf(const QRawFont& raw, int serial) {
    // Only A–Z, a–z, 0–9 and '-' survive. A name left with fewer than two of them becomes "Font"
    // plus the serial.
    QByteArray name;
    for (QChar c : postScriptName(raw))
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
            c == u'-')
            name += char(c.unicode());
    if (name.size() < 2) name = "Font" + QByteArray::number(serial);
    // Subset fonts are tagged with six capitals of their own.
    QByteArray tag;
    // The serial is written in base 26, least significant letter first: serial 1 gives "BAAAAA"
    // and serial 27 gives "BBAAAA".
    for (int i = 0, v = serial; i < 6; ++i, v /= 26) tag += char('A' + v % 26);
    return tag + '+' + name;
}

}  // namespace

class PdfEngine : public QPaintEngine {
  public:
    // The page size is converted to whole points, so 210 mm (595.28 pt) becomes 595.
    PdfEngine(QIODevice* out, QSizeF pageMm, int dpi)
        : QPaintEngine(QPaintEngine::AllFeatures), out_(out), dpi_(dpi) {
        // Whole points, as printers and other PDF writers size pages.
        pageWidthPt_ = qRound(pageMm.width() * 72.0 / 25.4);
        pageHeightPt_ = qRound(pageMm.height() * 72.0 / 25.4);
    }

    QString title;
    QString creator;

    // Once a write has come up short, the engine stays failed for the rest of the document.
    bool ok() const { return !failed_; }

    bool begin(QPaintDevice*) override {
        // A second begin is refused, since a document has exactly one header.
        if (started_) return false;
        started_ = true;
        write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        // Fixed numbers for the objects that are written last.
        catalogObj_ = reserve();
        pagesObj_ = reserve();
        resourcesObj_ = reserve();
        infoObj_ = reserve();
        // The first page is opened at once, so newPage is only needed between pages.
        startPage();
        return !failed_;
    }

    bool end() override {
        if (!started_ || ended_) return false;
        ended_ = true;
        // The last page is flushed before the fonts, because faces keep gaining glyphs for as long
        // as drawing goes on.
        finishPage();
        writeFonts();
        // One resource dictionary serves every page and lists each face as /F<serial>.
        QByteArray res("<<\n/ProcSet [/PDF /Text]\n/Font <<\n");
        for (const auto& f : faces_)
            res += "/F" + QByteArray::number(f->serial) + ' ' + ref(f->type0Obj) + '\n';
        res += ">>\n>>";
        writeObject(resourcesObj_, res);
        QByteArray kids;
        for (int p : pageObjs_) kids += ref(p) + ' ';
        writeObject(pagesObj_, "<<\n/Type /Pages\n/Kids [" + kids + "]\n/Count " +
                                   QByteArray::number(qsizetype(pageObjs_.size())) + "\n>>");
        writeObject(catalogObj_, "<<\n/Type /Catalog\n/Pages " + ref(pagesObj_) + "\n>>");
        writeObject(infoObj_, "<<\n/Title " + textString(title) + "\n/Creator " +
                                  textString(creator) + "\n/Producer " +
                                  textString(QStringLiteral("billprint")) + "\n/CreationDate (D:" +
                                  QDateTime::currentDateTimeUtc()
                                      .toString(QStringLiteral("yyyyMMddhhmmss"))
                                      .toLatin1() +
                                  "Z)\n>>");
        // The cross-reference table starts right after the info object, and startxref points
        // there.
        const qint64 xref = pos_;
        // Entry 0 is the head of the free list. Each reserved object then gets one entry, in
        // object-number order, from offsets_.
        QByteArray x = "xref\n0 " + QByteArray::number(qsizetype(offsets_.size() + 1)) +
                       "\n0000000000 65535 f \n";
        for (qint64 at : offsets_)
            x += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
        x += "trailer\n<<\n/Size " + QByteArray::number(qsizetype(offsets_.size() + 1)) +
             "\n/Root " + ref(catalogObj_) + "\n/Info " + ref(infoObj_) + "\n>>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
        write(x);
        return !failed_;
    }

    bool newPage() {
        if (!started_ || ended_) return false;
        finishPage();
        startPage();
        return !failed_;
    }

    // Only pen, brush and transform are tracked. Fonts arrive with each text item, and other state
    // changes leave the output unchanged.
    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen) pen_ = state.pen();
        if (flags & DirtyBrush) brush_ = state.brush();
        if (flags & DirtyTransform) transform_ = state.transform();
    }

    void drawPath(const QPainterPath& path) override {
        if (path.isEmpty()) return;
        // The paint operator is chosen first so that any colour and line settings are written
        // before the path. Nothing is written when there is neither a pen nor a brush.
        const Paint paint = paintOf(path.fillRule() == Qt::OddEvenFill, true);
        if (!paint.op) return;
        Transformed t(*this);
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            // A cubic is a CurveTo element followed by two data elements; their three points make
            // one "c" operator, and i skips the two data elements.
            if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
                putPoint(e);
                putPoint(path.elementAt(i + 1));
                putPoint(path.elementAt(i + 2));
                page_ += "c\n";
                i += 2;
            } else {
                putPoint(e);
                // Every other element, including a LineTo, becomes a straight segment.
                page_ += e.type == QPainterPath::MoveToElement ? "m\n" : "l\n";
            }
        }
        page_ += paint.op;
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (count < 2) return;
        // A polyline is never filled or closed. OddEvenMode selects the "f*" or "B*" form of the
        // operator.
        const Paint paint = paintOf(mode == OddEvenMode, mode != PolylineMode);
        if (!paint.op) return;
        Transformed t(*this);
        for (int i = 0; i < count; ++i) {
            putPoint(points[i]);
            page_ += i == 0 ? "m\n" : "l\n";
        }
        if (mode != PolylineMode) page_ += "h\n";
        page_ += paint.op;
    }

    void drawLines(const QLineF* lines, int count) override {
        // Lines can only be stroked, so the brush is ignored.
        const Paint paint = paintOf(false, false);
        if (!paint.op || count < 1) return;
        Transformed t(*this);
        for (int i = 0; i < count; ++i) {
            putPoint(lines[i].p1());
            page_ += "m ";
            putPoint(lines[i].p2());
            page_ += "l\n";
        }
        page_ += paint.op;
    }

    void drawRects(const QRectF* rects, int count) override {
        // "re" with the top-left corner and a positive height works because startPage's matrix
        // keeps page space y-down.
        const Paint paint = paintOf(false, true);
        if (!paint.op || count < 1) return;
        Transformed t(*this);
        for (int i = 0; i < count; ++i) {
            putPoint(rects[i].topLeft());
            putNumber(page_, rects[i].width());
            putNumber(page_, rects[i].height());
            page_ += "re\n";
        }
        page_ += paint.op;
    }

    // Pixmaps produce no output.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // The painter hands over the glyphs it shaped, one font engine per
        // item, with the characters and which glyph each character starts.
        const auto& ti = static_cast<const QTextItemInt&>(item);
        QFontEngine* engine = ti.fontEngine;
        const QGlyphLayout& glyphs = ti.glyphs;
        // Text is filled with the pen colour, so a pen style of NoPen draws nothing.
        if (!engine || glyphs.numGlyphs < 1 || pen_.style() == Qt::NoPen) return;
        // A multi engine is passed to QPaintEngine's default implementation, which paints the text
        // as a path rather than through a face of this engine.
        if (engine->type() == QFontEngine::Multi) {
            QPaintEngine::drawTextItem(p, item);
            return;
        }

        // The characters a glyph reads back as: a cluster's characters go
        // with its first glyph (a ligature's letters, a character and its
        // marks); the other glyphs of a cluster read as nothing.
        const int n = glyphs.numGlyphs;
        // Holds (first character, character count) for the glyph that starts each cluster; every
        // other glyph keeps {0, 0}. For example, "fi" shaped into one ligature has logClusters {0,
        // 0}, giving chars[0] = {0, 2}.
        std::vector<std::pair<int, int>> chars(size_t(n), {0, 0});  // first, count
        if (ti.chars && ti.logClusters && ti.num_chars > 0) {
            // logClusters are counted relative to the first one, so glyph indexes run from this
            // item's first glyph; characters that fall outside 0..n-1 are skipped.
            const int base = ti.logClusters[0];
            int cluster = -1;
            for (int k = 0; k < ti.num_chars; ++k) {
                const int g = ti.logClusters[k] - base;
                if (g < 0 || g >= n) continue;
                if (g != cluster) {
                    cluster = g;
                    chars[size_t(g)] = {k, 0};
                }
                ++chars[size_t(cluster)].second;
            }
        }

        // The face is asked for room for all n glyphs, so the whole item uses one font resource.
        Face& face = faceOf(engine, n);
        // The text size is the engine's pixel size, which is in the device units the page matrix
        // maps to points.
        const qreal size = engine->fontDef.pixelSize;
        Transformed t(*this);
        setFill(pen_.color());
        page_ += "BT\n";
        page_ += "/F" + QByteArray::number(face.serial) + ' ';
        putNumber(page_, size);
        // The Tm matrix 1 0 0 -1 cancels the y flip of the page matrix so glyphs stand upright. It
        // also resets the text origin to (0, 0), which is why last_ is cleared.
        page_ += "Tf\n1 0 0 -1 0 0 Tm\n";
        last_ = QPointF();

        // Glyph positions as the font engine lays them out.
        const bool rtl = ti.flags & QTextItem::RightToLeft;
        // For right-to-left text the first glyph is the rightmost. x therefore starts at p.x plus
        // the total advance, and each advance is taken off before its glyph is placed.
        QFixed x = QFixed::fromReal(p.x());
        const QFixed y = QFixed::fromReal(p.y());
        if (rtl)
            for (int i = 0; i < n; ++i)
                if (!glyphs.attributes[i].dontPrint)
                    x +=
                        glyphs.advances[i] + QFixed::fromFixed(glyphs.justifications[i].space_18d6);
        for (int i = 0; i < n; ++i) {
            // A glyph marked dontPrint is neither drawn nor given any advance.
            if (glyphs.attributes[i].dontPrint) continue;
            const QFixed advance =
                glyphs.advances[i] + QFixed::fromFixed(glyphs.justifications[i].space_18d6);
            if (rtl) x -= advance;
            const QPointF at((x + glyphs.offsets[i].x).toReal(),
                             (y + glyphs.offsets[i].y).toReal());
            if (!rtl) x += advance;
            const auto [first, count] = chars[size_t(i)];
            const QChar* c = ti.chars + first;
            // A single BMP character or a valid surrogate pair uses the per-character lookup. A
            // ligature, an unpaired surrogate, or the rest of a cluster is stored by its text
            // instead, which may be empty.
            if (count == 1 && !c->isSurrogate())
                putGlyph(face, glyphs.glyphs[i], c->unicode(), QString(), at);
            else if (count == 2 && c[0].isHighSurrogate() && c[1].isLowSurrogate())
                putGlyph(face, glyphs.glyphs[i], QChar::surrogateToUcs4(c[0], c[1]), QString(), at);
            else
                putGlyph(face, glyphs.glyphs[i], 0, count ? QString(c, count) : QString(), at);
        }
        page_ += "ET\n";
    }

    Type type() const override { return QPaintEngine::User; }

  private:
    struct Face {
        int serial = 0;
        // At 1000 pixels, outlines and widths are already in the PDF's 1/1000-em glyph space.
        QRawFont raw;  // at 1000 pixels: outlines and widths in 1/1000 em
        CffFont cff;
        // An italic drawn from an upright face: the font engine slants the
        // outlines less than printed pages have them, so they are slanted
        // again here.
        QTransform slant;
        // Codes by glyph and the character it stands for, or by glyph and
        // the characters of a ligature (none for the rest of a cluster).
        QHash<quint64, int> single;
        QHash<QPair<quint32, QString>, int> several;
        // Entry 0 stands for code 0. Each new code appends one entry to both vectors; writeFonts
        // reads texts by code from 1 upward and writes widths from code 0.
        std::vector<QString> texts{QString()};
        std::vector<int> widths{0};
        // Reserved when the face is created, so the resources dictionary can refer to it.
        int type0Obj = 0;
    };

    struct Paint {
        const char* op = nullptr;
    };

    // Draws inside the painter's transformation, when there is one.
    struct Transformed {
        PdfEngine& e;
        bool active;
        // Wraps one drawing call in q … cm … Q, but only when the painter's transform is not the
        // identity.
        explicit Transformed(PdfEngine& engine)
            : e(engine), active(!engine.transform_.isIdentity()) {
            if (!active) return;
            const QTransform& m = e.transform_;
            e.page_ += "q\n";
            for (qreal v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
                putNumber(e.page_, v);
            e.page_ += "cm\n";
        }
        ~Transformed() {
            if (!active) return;
            e.page_ += "Q\n";
            // Q restored the colours and line settings of before the q.
            e.fill_ = e.stroke_ = QColor();
            e.lineWidth_ = -1;
            e.lineCap_ = e.lineJoin_ = -1;
        }
    };

    Paint paintOf(bool oddEven, bool mayFill) {
        // Filling needs both permission and a brush. When both fill and stroke apply, "B" fills
        // and then strokes in one operator.
        const bool fill = mayFill && brush_.style() != Qt::NoBrush;
        const bool stroke = pen_.style() != Qt::NoPen;
        if (fill) setFill(brush_.color());
        if (stroke) setStroke();
        if (fill && stroke) return {oddEven ? "B*\n" : "B\n"};
        if (fill) return {oddEven ? "f*\n" : "f\n"};
        if (stroke) return {"S\n"};
        return {};
    }

    void setFill(const QColor& c) {
        // A colour is written only when it changes. startPage and Transformed's destructor
        // invalidate the cache.
        if (c == fill_) return;
        fill_ = c;
        putColor(page_, c);
        page_ += "rg\n";
    }

    void setStroke() {
        const QColor c = pen_.color();
        if (c != stroke_) {
            stroke_ = c;
            putColor(page_, c);
            page_ += "RG\n";
        }
        const qreal w = pen_.widthF();
        if (w != lineWidth_) {
            lineWidth_ = w;
            putNumber(page_, w);
            page_ += "w\n";
        }
        // A flat cap maps to PDF 0 (butt), round to 1, square to 2. For joins, round maps to 1,
        // bevel to 2, and every other join to 0 (miter).
        const int cap = pen_.capStyle() == Qt::RoundCap    ? 1
                        : pen_.capStyle() == Qt::SquareCap ? 2
                                                           : 0;
        if (cap != lineCap_) {
            lineCap_ = cap;
            page_ += QByteArray::number(cap) + " J\n";
        }
        const int join = pen_.joinStyle() == Qt::RoundJoin   ? 1
                         : pen_.joinStyle() == Qt::BevelJoin ? 2
                                                             : 0;
        if (join != lineJoin_) {
            lineJoin_ = join;
            page_ += QByteArray::number(join) + " j\n";
        }
        const bool solid = pen_.style() == Qt::SolidLine;
        // A dash array is written for any non-solid pen, and once more as "[]" to return to solid
        // after a dashed pen. The pattern is in pen widths, scaled with width 0 counted as 1:
        // pattern {3, 1} at width 2 gives "[6 2 ] 0 d".
        if (!solid || dashed_) {
            page_ += '[';
            if (!solid)
                for (qreal d : pen_.dashPattern()) putNumber(page_, d * std::max<qreal>(w, 1));
            page_ += "] 0 d\n";
            dashed_ = !solid;
        }
    }

    void putPoint(const QPointF& pt) {
        putNumber(page_, pt.x());
        putNumber(page_, pt.y());
    }

    // The face of a font engine with room for `glyphs` more codes; a face
    // full to the last two-byte code goes on in a font of its own.
    Face& faceOf(QFontEngine* engine, int glyphs) {
        // Codes are two bytes (codespace 0000–FFFF), so a face may not grow past 0xFFFF glyphs.
        auto hasRoom = [&](int index) {
            return faces_[index]->cff.glyphCount() + glyphs <= 0xFFFF;
        };
        // The raw fonts held here keep their engines alive, so an engine
        // address seen here is not reused by another face meanwhile.
        for (auto& [font, index] : recentFaces_)
            if (QRawFontPrivate::get(font)->fontEngine == engine && hasRoom(index))
                return *faces_[index];
        QRawFont raw;
        QRawFontPrivate::get(raw)->setFontEngine(engine);
        // Family, style name, weight and style make the key, so engines for the same face at
        // different sizes share one Face, whose outlines are held at a fixed 1000 pixels.
        const QString key = raw.familyName() + u'\n' + raw.styleName() + u'\n' +
                            QString::number(raw.weight()) + u'\n' +
                            QString::number(int(raw.style()));
        int index = faceByKey_.value(key, -1);
        // A new Face is made for an unknown key, or when the existing one is full. The key then
        // points at the new Face and later glyphs go there.
        if (index < 0 || !hasRoom(index)) {
            auto f = std::make_unique<Face>();
            f->serial = int(faces_.size()) + 1;
            f->raw = raw;
            f->raw.setPixelSize(1000);
            const QByteArray head = raw.fontTable("head");
            // Bit 1 of the low byte of macStyle (byte 45 of the head table) marks a face designed
            // as italic; such a face needs no extra shear.
            const bool italicFace = head.size() >= 46 && (quint8(head[45]) & 0x02);
            if (raw.style() != QFont::StyleNormal && !italicFace) {
                // FreeType's oblique shears by 0x366A / 0x10000; pages printed
                // through Qt's PDF engine carry a shear of 0.3 instead.
                f->slant = QTransform(1, 0, -(0.3 - 0x366A / 65536.0), 1, 0, 0);
            }
            f->type0Obj = reserve();
            index = int(faces_.size());
            faceByKey_.insert(key, index);
            faces_.push_back(std::move(f));
            recentFaces_.clear();
        }
        // The recent list is capped at 32 entries; it is also emptied whenever a new face is
        // added.
        if (recentFaces_.size() >= 32) recentFaces_.clear();
        recentFaces_.emplace_back(raw, index);
        return *faces_[index];
    }

    // One glyph: for the character c, or (c = 0) for the characters text.
    void putGlyph(Face& face, quint32 glyph, char32_t c, const QString& text, const QPointF& at) {
        // The glyph goes in the high 32 bits and the character in the low 32. When c is 0, the
        // (glyph, text) table is used instead.
        const quint64 singleKey = (quint64(glyph) << 32) | c;
        int cid =
            c ? face.single.value(singleKey, -1) : face.several.value(qMakePair(glyph, text), -1);
        if (cid < 0) {
            // A glyph drawn for other characters than before gets a code of
            // its own, so each code reads back as what it was drawn for.
            const QList<QPointF> adv =
                face.raw.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
            // The width is the design advance at 1000 pixels, rounded to whole thousandths of an
            // em.
            const int width = adv.isEmpty() ? 0 : int(std::lround(adv[0].x()));
            cid = face.cff.addGlyph(face.slant.map(face.raw.pathForGlyph(glyph)), width);
            face.widths.push_back(width);
            if (c) {
                face.texts.push_back(QString::fromUcs4(&c, 1));
                face.single.insert(singleKey, cid);
            } else {
                face.texts.push_back(text);
                face.several.insert(qMakePair(glyph, text), cid);
            }
        }
        // Td moves relative to the previous glyph origin, and y is negated because text space runs
        // upward under Tm. For example, last (10, 20) to (15, 20) writes "5 0 Td".
        putNumber(page_, at.x() - last_.x());
        putNumber(page_, last_.y() - at.y());
        page_ += "Td <";
        // The code is written as two bytes, which Identity-H takes directly as the CID.
        page_ += hex16(quint32(cid));
        page_ += "> Tj\n";
        last_ = at;
    }

    void startPage() {
        // Each content stream starts in the default graphics state, so every cached colour and
        // line setting is reset.
        page_.clear();
        fill_ = stroke_ = QColor();
        lineWidth_ = -1;
        lineCap_ = lineJoin_ = -1;
        dashed_ = false;
        // Device pixels, y down, to points, y up.
        const qreal s = 72.0 / dpi_;
        putNumber(page_, s);
        page_ += "0 0 ";
        putNumber(page_, -s);
        page_ += "0 ";
        putNumber(page_, pageHeightPt_);
        page_ += "cm\n";
    }

    void finishPage() {
        // The contents stream is reserved and written before its page object, so the page can
        // refer to it.
        const int contents = reserve();
        writeStream(contents, QByteArray(), page_);
        page_.clear();
        const int pageObj = reserve();
        QByteArray box;
        putNumber(box, pageWidthPt_);
        putNumber(box, pageHeightPt_);
        writeObject(pageObj, "<<\n/Type /Page\n/Parent " + ref(pagesObj_) + "\n/MediaBox [0 0 " +
                                 box + "]\n/Resources " + ref(resourcesObj_) + "\n/Contents " +
                                 ref(contents) + "\n>>");
        pageObjs_.push_back(pageObj);
    }

    void writeFonts() {
        // Each face writes four objects (the CID font, its descriptor, the CFF file and the
        // ToUnicode map), plus its Type0 font reserved earlier.
        for (const auto& f : faces_) {
            const QByteArray name = fontNameOf(f->raw, f->serial);
            const int cidObj = reserve(), descObj = reserve(), fileObj = reserve(),
                      unicodeObj = reserve();
            writeStream(fileObj, "/Subtype /CIDFontType0C\n", f->cff.build(name));

            QByteArray cmap(
                "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
            std::vector<int> mapped;
            // Code 0 and codes with empty text, the non-first glyphs of a cluster, get no Unicode
            // mapping.
            for (int cid = 1; cid < int(f->texts.size()); ++cid)
                if (!f->texts[cid].isEmpty()) mapped.push_back(cid);
            // bfchar blocks hold at most 100 entries, so 250 mapped codes give blocks of 100, 100
            // and 50.
            for (size_t i = 0; i < mapped.size(); i += 100) {
                const size_t n = std::min<size_t>(100, mapped.size() - i);
                cmap += QByteArray::number(qsizetype(n)) + " beginbfchar\n";
                for (size_t k = i; k < i + n; ++k) {
                    cmap += '<' + hex16(quint32(mapped[k])) + "> <";
                    for (QChar c : f->texts[mapped[k]]) cmap += hex16(c.unicode());
                    cmap += ">\n";
                }
                cmap += "endbfchar\n";
            }
            cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
            writeStream(unicodeObj, QByteArray(), cmap);

            // The outline bounds are rounded outward to whole glyph units.
            const QRectF b = f->cff.bounds().toAlignedRect();
            QByteArray desc =
                "<<\n/Type /FontDescriptor\n/FontName /" + name + "\n/Flags 4\n/FontBBox [";
            for (qreal v : {b.left(), b.top(), b.right(), b.bottom()}) putNumber(desc, v);
            desc += "]\n/ItalicAngle 0\n/Ascent ";
            // The metrics come from the 1000-pixel raw font, so they are already in glyph-space
            // units.
            putNumber(desc, f->raw.ascent());
            desc += "\n/Descent ";
            putNumber(desc, -f->raw.descent());
            desc += "\n/CapHeight ";
            putNumber(desc, f->raw.capHeight());
            desc += "\n/StemV 80\n/FontFile3 " + ref(fileObj) + "\n>>";
            writeObject(descObj, desc);

            QByteArray widths;
            // "/W [0 [w0 w1 …]]" gives the widths of consecutive codes starting from 0.
            for (int w : f->widths) widths += QByteArray::number(w) + ' ';
            writeObject(
                cidObj,
                "<<\n/Type /Font\n/Subtype /CIDFontType0\n/BaseFont /" + name +
                    "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\n"
                    "/FontDescriptor " +
                    ref(descObj) + "\n/W [0 [" + widths + "]]\n>>");
            writeObject(f->type0Obj, "<<\n/Type /Font\n/Subtype /Type0\n/BaseFont /" + name +
                                         "\n/Encoding /Identity-H\n/DescendantFonts [" +
                                         ref(cidObj) + "]\n/ToUnicode " + ref(unicodeObj) + "\n>>");
        }
    }

    static QByteArray ref(int obj) { return QByteArray::number(obj) + " 0 R"; }

    // Object numbers start at 1; an offset stays -1 until its object is written.
    int reserve() {
        offsets_.push_back(-1);
        return int(offsets_.size());
    }

    void write(const QByteArray& data) {
        if (failed_) return;
        // A short write sets failed_, and every later write is dropped.
        if (out_->write(data) != data.size()) failed_ = true;
        pos_ += data.size();
    }

    void writeObject(int obj, const QByteArray& body) {
        // The offset is taken before the "obj" header is written, which is where the
        // cross-reference entry must point.
        offsets_[obj - 1] = pos_;
        write(QByteArray::number(obj) + " 0 obj\n" + body + "\nendobj\n");
    }

    void writeStream(int obj, const QByteArray& dict, const QByteArray& data) {
        // qCompress puts the length in four bytes before the zlib stream.
        const QByteArray z = qCompress(data).mid(4);
        offsets_[obj - 1] = pos_;
        write(QByteArray::number(obj) + " 0 obj\n<<\n" + dict + "/Length " +
              QByteArray::number(z.size()) + "\n/Filter /FlateDecode\n>>\nstream\n");
        write(z);
        write("\nendstream\nendobj\n");
    }

    QIODevice* out_;
    int dpi_;
    qreal pageWidthPt_ = 0, pageHeightPt_ = 0;
    bool started_ = false, ended_ = false, failed_ = false;
    qint64 pos_ = 0;
    // Indexed by object number minus one; reserve() appends an entry and writeObject fills it in.
    std::vector<qint64> offsets_;  // by object number - 1
    int catalogObj_ = 0, pagesObj_ = 0, resourcesObj_ = 0, infoObj_ = 0;
    std::vector<int> pageObjs_;

    // The operators of the page being drawn, flushed by finishPage.
    QByteArray page_;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    // The colours and line settings last written to page_. An invalid colour or -1 means unknown,
    // which forces the next value to be written.
    QColor fill_, stroke_;
    qreal lineWidth_ = -1;
    int lineCap_ = -1, lineJoin_ = -1;
    bool dashed_ = false;

    // The glyph origin last moved to inside the current BT … ET.
    QPointF last_;

    // Maps a face key to its index in faces_. A face's serial is its index plus one, and faces_
    // owns every face until the document is destroyed.
    QHash<QString, int> faceByKey_;
    std::vector<std::pair<QRawFont, int>> recentFaces_;
    std::vector<std::unique_ptr<Face>> faces_;
};

PdfDocument::PdfDocument(QIODevice* out, QSizeF pageMm, int dpi)
    : pageMm_(pageMm), dpi_(dpi), engine_(std::make_unique<PdfEngine>(out, pageMm, dpi)) {}

PdfDocument::~PdfDocument() = default;

void PdfDocument::setTitle(const QString& title) {
    engine_->title = title;
}
void PdfDocument::setCreator(const QString& creator) {
    engine_->creator = creator;
}
bool PdfDocument::newPage() {
    // newPage only acts while a painter is active on this device.
    return engine_->isActive() && engine_->newPage();
}
bool PdfDocument::ok() const {
    return engine_->ok();
}

QPaintEngine* PdfDocument::paintEngine() const {
    return engine_.get();
}

int PdfDocument::metric(PaintDeviceMetric metric) const {
    switch (metric) {
        case PdmWidth:
            // The pixel size is derived from the same whole points as the MediaBox, so 210 mm
            // becomes 595 pt and, at 300 dpi, 2479 pixels.
            return qRound(qRound(pageMm_.width() * 72.0 / 25.4) * dpi_ / 72.0);
        case PdmHeight:
            return qRound(qRound(pageMm_.height() * 72.0 / 25.4) * dpi_ / 72.0);
        case PdmWidthMM:
            return qRound(pageMm_.width());
        case PdmHeightMM:
            return qRound(pageMm_.height());
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
    }
    return 0;
}

}  // namespace printing
