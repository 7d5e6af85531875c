#include "design/snapping.h"

#include <cstdlib>
#include <optional>

namespace design {

namespace {

// The smallest correction that brings one of `mine` onto one of `theirs`.
std::optional<int> nearest(const int (&mine)[3], const std::vector<int>& theirs, int reach) {
    std::optional<int> best;
    for (int m : mine)
        for (int t : theirs) {
            const int d = t - m;
            if (std::abs(d) <= reach && (!best || std::abs(d) < std::abs(*best))) best = d;
        }
    return best;
}

}  // namespace

QPoint snapOffset(const QRect& moving, const std::vector<QRect>& others, int reach) {
    std::vector<int> xs, ys;
    for (const QRect& r : others) {
        xs.insert(xs.end(), {r.left(), r.left() + r.width(), r.left() + r.width() / 2});
        ys.insert(ys.end(), {r.top(), r.top() + r.height(), r.top() + r.height() / 2});
    }
    const int mx[3] = {moving.left(), moving.left() + moving.width(), moving.left() + moving.width() / 2};
    const int my[3] = {moving.top(), moving.top() + moving.height(), moving.top() + moving.height() / 2};
    return QPoint(nearest(mx, xs, reach).value_or(0), nearest(my, ys, reach).value_or(0));
}

}  // namespace design
