#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

namespace design {

// How far a dragged group must still move so that one of its edges (left,
// right, top, bottom, or centre line) meets an edge of another item, each axis
// on its own. An axis with no edge within `reach` stays as it is. Units are
// whatever the caller uses (pixels, tenths of mm).
QPoint snapOffset(const QRect& moving, const std::vector<QRect>& others, int reach);

}  // namespace design
