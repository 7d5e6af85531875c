/*
 * Finds the shift that lines a box's edges or centre up with other boxes or a grid, on each axis
 * separately. addBox turns boxes into candidate lines. nearest then tries every point of the box
 * against every line and grid multiple, and keeps the smallest correction within reach.
 */
#include "design/snapping.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace design {

namespace {

// The smallest correction that brings one of `mine` onto a line.
std::optional<int> nearest(std::initializer_list<int> mine, const std::vector<int>& lines, int grid,
                           int reach) {
    std::optional<int> best;
    // Ties keep the first candidate found, since only a strictly smaller distance replaces it. For
    // example, left 13 with grid 10 and reach 4 gives 10 - 13 = -3.
    auto consider = [&](int d) {
        if (std::abs(d) <= reach && (!best || std::abs(d) < std::abs(*best))) best = d;
    };
    for (int m : mine) {
        for (int t : lines) consider(t - m);
        if (grid > 0) consider(int(std::lround(double(m) / grid)) * grid - m);
    }
    return best;
}

}  // namespace

void SnapLines::addBox(const QRect& r) {
    xs.insert(xs.end(), {r.left(), r.left() + r.width(), r.left() + r.width() / 2});
    ys.insert(ys.end(), {r.top(), r.top() + r.height(), r.top() + r.height() / 2});
}

QPoint snapOffset(const QRect& moving, const SnapLines& lines, int reach) {
    const int l = moving.left(), t = moving.top(), w = moving.width(), h = moving.height();
    return QPoint(nearest({l, l + w, l + w / 2}, lines.xs, lines.grid, reach).value_or(0),
                  nearest({t, t + h, t + h / 2}, lines.ys, lines.grid, reach).value_or(0));
}

QPoint snapOffset(const QRect& moving, const std::vector<QRect>& others, int reach) {
    SnapLines lines;
    for (const QRect& r : others) lines.addBox(r);
    return snapOffset(moving, lines, reach);
}

int snapEdge(int edge, const std::vector<int>& lines, int grid, int reach) {
    return nearest({edge}, lines, grid, reach).value_or(0);
}

}  // namespace design
