/*
 * Builds a CID-keyed CFF font program from glyph outlines. addGlyph turns each QPainterPath into a
 * Type 2 charstring of relative moves, lines and cubic curves, and widens the running bounding
 * box. build lays out the header, INDEXes, DICTs, charset, FDSelect and one Private DICT in a
 * single byte array. Glyphs must all be added before build, which reads charStrings_ and bounds_
 * as they stand and changes nothing.
 */
#include "printing/cff_font.h"

#include <cmath>

namespace printing {

namespace {

// Type 2 charstring and DICT integer operands share this encoding (the
// 32-bit form, DICT only, is written by dictInt32).
void putInt(QByteArray& out, int v) {
    // Example: 500 becomes 248, 136 (500 − 108 = 392 = 1 × 256 + 136), −500 becomes 252, 136, and
    // −5 is the single byte 134. Values beyond ±1131 take three bytes: 28, then the low 16 bits,
    // high byte first.
    if (v >= -107 && v <= 107) {
        out += char(v + 139);
    } else if (v >= 108 && v <= 1131) {
        v -= 108;
        out += char((v >> 8) + 247);
        out += char(v & 0xFF);
    } else if (v >= -1131 && v <= -108) {
        v = -v - 108;
        out += char((v >> 8) + 251);
        out += char(v & 0xFF);
    } else {
        out += char(28);
        out += char((v >> 8) & 0xFF);
        out += char(v & 0xFF);
    }
}

// Offsets in DICTs: always five bytes, so a DICT's size does not depend on
// the offsets written into it.
void dictInt32(QByteArray& out, quint32 v) {
    out += char(29);
    // Four bytes follow the 29, high byte first: 1000 is written 29, 0, 0, 3, 232.
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

void putOp(QByteArray& out, int op) {
    // Two-byte operators are passed as 1200 plus their second byte and written as the escape byte
    // 12 followed by that byte, so 1230 becomes 12, 30.
    if (op >= 1200) {
        out += char(12);
        out += char(op - 1200);
    } else {
        out += char(op);
    }
}

void putCard16(QByteArray& out, int v) {
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

QByteArray index(const std::vector<QByteArray>& items) {
    QByteArray out;
    putCard16(out, int(items.size()));
    if (items.empty()) return out;
    // Offsets start at 1 and each one marks the end of an item, so items of 3 and 5 bytes give
    // total 9, offSize 1 and offsets 1, 4, 9. An empty INDEX is only its zero count.
    quint32 total = 1;
    for (const auto& i : items) total += quint32(i.size());
    const int offSize = total <= 0xFF ? 1 : total <= 0xFFFF ? 2 : total <= 0xFFFFFF ? 3 : 4;
    out += char(offSize);
    quint32 at = 1;
    auto putOffset = [&](quint32 v) {
        for (int b = offSize - 1; b >= 0; --b) out += char((v >> (8 * b)) & 0xFF);
    };
    putOffset(at);
    for (const auto& i : items) {
        at += quint32(i.size());
        putOffset(at);
    }
    for (const auto& i : items) out += i;
    return out;
}

constexpr int kEndChar = 14;
constexpr int kRMoveTo = 21;
constexpr int kRLineTo = 5;
constexpr int kRRCurveTo = 8;

}  // namespace

CffFont::CffFont() {
    QByteArray notdef;
    // CID 0 is a charstring holding only endchar, with no width operand, so it takes the Private
    // DICT's default width.
    putOp(notdef, kEndChar);
    charStrings_.push_back(notdef);
}

int CffFont::addGlyph(const QPainterPath& outline, int advance) {
    QByteArray cs;
    // The width leads the charstring (nominalWidthX is 0): readers that
    // take advances from the font program rather than from the PDF see
    // the same widths.
    putInt(cs, advance);
    int cx = 0, cy = 0;
    // Absolute points are rounded first and the deltas taken between them,
    // so no rounding error builds up along a contour.
    auto point = [&](qreal x, qreal y, int& dx, int& dy) {
        const int ax = int(std::lround(x));
        // Qt's y points down and the font's points up, so y is negated: the point (10.4, −20.6)
        // lands at 10, 21.
        const int ay = int(std::lround(-y));
        dx = ax - cx;
        dy = ay - cy;
        cx = ax;
        cy = ay;
    };
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        int dx = 0, dy = 0;
        if (e.type == QPainterPath::MoveToElement) {
            point(e.x, e.y, dx, dy);
            putInt(cs, dx);
            putInt(cs, dy);
            putOp(cs, kRMoveTo);
        } else if (e.type == QPainterPath::LineToElement) {
            point(e.x, e.y, dx, dy);
            if (dx == 0 && dy == 0) continue;
            putInt(cs, dx);
            putInt(cs, dy);
            putOp(cs, kRLineTo);
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < outline.elementCount()) {
            for (int k = 0; k < 3; ++k) {
                const QPainterPath::Element c = outline.elementAt(i + k);
                point(c.x, c.y, dx, dy);
                putInt(cs, dx);
                putInt(cs, dy);
            }
            putOp(cs, kRRCurveTo);
            i += 2;
        }
    }
    putOp(cs, kEndChar);
    charStrings_.push_back(cs);
    if (!outline.isEmpty()) {
        const QRectF r = outline.boundingRect();
        // The box is flipped to y up: an outline spanning y −700 to 100 in Qt adds the range −100
        // to 700.
        bounds_ = bounds_.united(QRectF(r.left(), -r.bottom(), r.width(), r.height()));
    }
    return int(charStrings_.size()) - 1;
}

QByteArray CffFont::build(const QByteArray& fontName) const {
    const int n = glyphCount();
    // The strings INDEX holds "Adobe" then "Identity"; SIDs below 391 are the standard strings, so
    // these two are SIDs 391 and 392, named by the ROS entry.
    constexpr int kSidRegistry = 391, kSidOrdering = 392;
    const QByteArray header("\x01\x00\x04\x04", 4);
    const QByteArray names = index({fontName});
    const QByteArray strings = index({QByteArray("Adobe"), QByteArray("Identity")});
    const QByteArray globalSubrs = index({});

    // charset: CID = GID for every glyph after .notdef.
    QByteArray charset(1, '\0');
    // Format 0: the format byte, then one Card16 per glyph after .notdef giving its CID, here
    // equal to its GID.
    for (int gid = 1; gid < n; ++gid) putCard16(charset, gid);
    // FDSelect format 3: every glyph uses font DICT 0.
    QByteArray fdSelect(1, '\3');
    // One range: first glyph 0 and font DICT 0, then the sentinel n that closes the range.
    putCard16(fdSelect, 1);
    putCard16(fdSelect, 0);
    fdSelect += char(0);
    putCard16(fdSelect, n);
    const QByteArray charStrings = index(charStrings_);
    QByteArray privateDict;
    putInt(privateDict, 0);
    putOp(privateDict, 20);  // defaultWidthX

    const QRect box = bounds_.toAlignedRect();
    auto topDict = [&](quint32 charsetAt, quint32 charStringsAt, quint32 fdArrayAt,
                       quint32 fdSelectAt) {
        QByteArray d;
        putInt(d, kSidRegistry);
        putInt(d, kSidOrdering);
        putInt(d, 0);
        putOp(d, 1230);  // ROS
        putInt(d, box.left());
        putInt(d, box.top());
        // QRect's right and bottom are the last covered unit, so one is added to give the outer
        // edges.
        putInt(d, box.right() + 1);
        putInt(d, box.bottom() + 1);
        putOp(d, 5);  // FontBBox
        dictInt32(d, quint32(n));
        putOp(d, 1234);  // CIDCount
        dictInt32(d, charsetAt);
        putOp(d, 15);
        dictInt32(d, charStringsAt);
        putOp(d, 17);
        dictInt32(d, fdArrayAt);
        putOp(d, 1236);
        dictInt32(d, fdSelectAt);
        putOp(d, 1237);
        return d;
    };
    // Layout: header, names, top DICT, strings, global subrs, charset,
    // FDSelect, charstrings, FDArray, private DICT.
    const quint32 topSize = quint32(index({topDict(0, 0, 0, 0)}).size());
    const quint32 charsetAt = quint32(header.size() + names.size()) + topSize +
                              quint32(strings.size() + globalSubrs.size());
    const quint32 fdSelectAt = charsetAt + quint32(charset.size());
    const quint32 charStringsAt = fdSelectAt + quint32(fdSelect.size());
    const quint32 fdArrayAt = charStringsAt + quint32(charStrings.size());
    auto fontDict = [&](quint32 privateAt) {
        QByteArray d;
        dictInt32(d, quint32(privateDict.size()));
        dictInt32(d, privateAt);
        putOp(d, 18);  // Private
        return d;
    };
    // The same fixed width lets the FDArray be measured with a zero Private offset; the Private
    // DICT follows it directly.
    const quint32 fdArraySize = quint32(index({fontDict(0)}).size());
    const quint32 privateAt = fdArrayAt + fdArraySize;

    QByteArray out = header + names +
                     index({topDict(charsetAt, charStringsAt, fdArrayAt, fdSelectAt)}) + strings +
                     globalSubrs + charset + fdSelect + charStrings + index({fontDict(privateAt)}) +
                     privateDict;
    return out;
}

}  // namespace printing
