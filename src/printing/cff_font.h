#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <QRectF>
#include <vector>

namespace printing {

// A bare CID-keyed CFF font (what a PDF embeds as FontFile3 /CIDFontType0C)
// made from glyph outlines in units of 1/1000 em, y pointing down as Qt
// draws them. CID n is the n-th glyph added; CID 0 is an empty .notdef.
// Outlines keep their cubic curves, so the embedded glyphs are the font's
// own shapes, not an approximation.
class CffFont {
  public:
    CffFont();

    // Adds a glyph of the given advance width and returns its CID.
    int addGlyph(const QPainterPath& outline, int advance);
    int glyphCount() const { return int(charStrings_.size()); }
    // Union of the outlines, y up, 1/1000 em.
    QRectF bounds() const { return bounds_; }

    QByteArray build(const QByteArray& fontName) const;

  private:
    std::vector<QByteArray> charStrings_;
    QRectF bounds_;
};

}  // namespace printing
