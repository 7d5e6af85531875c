#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

namespace design {

// Lines a moved or sized box may snap to, per axis, in whatever unit the
// caller uses (pixels, tenths of mm).
struct SnapLines {
    std::vector<int> xs;
    std::vector<int> ys;
    int grid = 0;  // every multiple of it too, when above 0
    // The box's left and right edges and centre line, top, bottom and middle.
    void addBox(const QRect& r);
};

// How far a box must still move so that one of its edges or its centre
// line meets a line, each axis on its own. An axis with no line within
// `reach` stays as it is.
QPoint snapOffset(const QRect& moving, const SnapLines& lines, int reach);
// The same with the edges of other boxes as the lines.
QPoint snapOffset(const QRect& moving, const std::vector<QRect>& others, int reach);
// The correction that brings one edge onto a line (or the grid); 0 when
// none is within reach.
int snapEdge(int edge, const std::vector<int>& lines, int grid, int reach);

}  // namespace design
