/*
 * Draws millimetre rulers beside a QGraphicsView whose scene is in tenths of a millimetre, and a
 * grid item over the page. PageRuler repaints when either of the view's scroll bars moves or when
 * setPointer is called. Each paint turns scene positions into its own pixels through toRuler,
 * which combines the view's viewport transform with where the viewport sits relative to the ruler
 * inside their shared parent. PageGrid draws lines every Step inside the rectangle last given to
 * setPage.
 */
#include "design/ui/page_ruler.h"

#include <QGraphicsView>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace design::ui {

// The object name tells the top ruler from the left one. Only the cross-axis size is fixed, so the
// ruler's length follows the layout.
PageRuler::PageRuler(Qt::Orientation orientation, QGraphicsView* view, QWidget* parent)
    : QWidget(parent), orientation_(orientation), view_(view) {
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("RulerTop")
                                                : QStringLiteral("RulerLeft"));
    if (orientation == Qt::Horizontal)
        setFixedHeight(Thickness);
    else
        setFixedWidth(Thickness);
    // Scrolling slides the page under a ruler that stays still, so a value change on either bar
    // repaints the whole ruler.
    for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

// Both sides report Thickness; the fixed size on the cross axis means only the length side is
// really laid out.
QSize PageRuler::sizeHint() const {
    return {Thickness, Thickness};
}

// An empty optional hides the red mark on the next paint.
void PageRuler::setPointer(std::optional<double> scenePos) {
    pointer_ = scenePos;
    update();
}

double PageRuler::toRuler(double scenePos) const {
    // The ruler spans the view; the page is drawn in the view's viewport.
    const QPointF onView = view_->viewportTransform().map(
        orientation_ == Qt::Horizontal ? QPointF(scenePos, 0) : QPointF(0, scenePos));
    // The viewport's top-left, mapped into the parent's coordinates, minus this ruler's position
    // gives the viewport's offset from the ruler, so mapTo needs the parent to be an ancestor of
    // the viewport. For example, ruler at x = 22 and viewport at x = 24 give origin.x = 2, so
    // viewport pixel 100 is ruler pixel 102.
    const QPoint origin = view_->viewport()->mapTo(parentWidget(), QPoint()) - pos();
    // Only the coordinate along the ruler's own axis is kept; the other one was fed in as 0.
    return orientation_ == Qt::Horizontal ? onView.x() + origin.x() : onView.y() + origin.y();
}

void PageRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const bool across = orientation_ == Qt::Horizontal;
    const int length = across ? width() : height();
    // Screen pixels per millimetre at the view's zoom.
    const double perMm = std::abs(toRuler(10) - toRuler(0));
    // A collapsed transform would make every tick land on the same pixel and divide by zero below.
    if (perMm <= 0) return;
    // The finest ticks at least 4 pixels apart, numbers at least 40.
    int minor = 1;
    // The first step whose ticks are at least 4 px apart wins. At 3.78 px/mm, 1 mm gives 3.78 and
    // 2 mm gives 7.56, so minor = 2. If none reaches 4 px, minor stays 1.
    for (int m : {1, 2, 5, 10, 20, 50, 100})
        if (m * perMm >= 4) {
            minor = m;
            break;
        }
    int label = 10;
    // At 3.78 px/mm, 10 mm gives 37.8 px, which is too close, and 20 mm gives 75.6 px, so label =
    // 20. If none reaches 40 px, it stays 10.
    for (int m : {10, 20, 50, 100, 200, 500})
        if (m * perMm >= 40) {
            label = m;
            break;
        }
    // Medium ticks come at least every five minor steps. With label 20 and minor 2 this is max(20,
    // 10) = 20.
    const int major = std::max(label, minor * 5);
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    // toRuler is linear in its argument, so inverting it gives the millimetre values at ruler
    // pixel 0 and at the far end. These can be negative before the page starts.
    const double first = (0 - toRuler(0)) / perMm, last = (length - toRuler(0)) / perMm;
    // Flooring to a multiple of minor keeps ticks on round values even for negatives. First = -3.4
    // with minor 2 gives floor(-1.7) = -2, so the loop starts at -4.
    for (int mm = int(std::floor(first / minor)) * minor; mm <= last; mm += minor) {
        // Converts whole millimetres back into scene tenths.
        const double at = toRuler(mm * 10.0);
        // For negative mm, C++ % gives a remainder of 0 or a negative one, so the == 0 tests still
        // pick the right ticks left of or above the page.
        const int tick = mm % label == 0   ? Thickness - 2
                         : mm % major == 0 ? Thickness / 2
                                           : Thickness / 4;
        if (across)
            p.drawLine(QPointF(at, Thickness - tick), QPointF(at, Thickness));
        else
            p.drawLine(QPointF(Thickness - tick, at), QPointF(Thickness, at));
        // Only ticks on a multiple of label carry a number.
        if (mm % label != 0) continue;
        const QString text = QString::number(mm);
        // Horizontal numbers sit on a baseline at y = 10, 2 px right of their tick. Vertical ones
        // fill a small box just below their tick.
        if (across)
            p.drawText(QPointF(at + 2, 10), text);
        else
            p.drawText(QRectF(1, at + 1, Thickness - 2, 11), Qt::AlignLeft | Qt::AlignTop, text);
    }
    // A line along the inner edge, next to the page, closes off the ruler.
    p.setPen(palette().color(QPalette::Mid));
    if (across)
        p.drawLine(0, Thickness - 1, length, Thickness - 1);
    else
        p.drawLine(Thickness - 1, 0, Thickness - 1, length);
    // The pointer mark is drawn last so it stays on top of the ticks.
    if (pointer_) {
        p.setPen(QColor(220, 0, 0));
        const double at = toRuler(*pointer_);
        if (across)
            p.drawLine(QPointF(at, 0), QPointF(at, Thickness));
        else
            p.drawLine(QPointF(0, at), QPointF(Thickness, at));
    }
}

void PageGrid::setPage(const QRectF& page) {
    // boundingRect returns page_, so the scene has to be told before it changes.
    prepareGeometryChange();
    page_ = page;
}

// Cosmetic pens stay one pixel wide at any zoom. Lines start at Step and stop short of the page
// edges, and every second one is strong. For a page 2100 wide, x runs 50…2050 with strong lines at
// 100, 200, and so on.
void PageGrid::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    QPen fine(QColor(0, 120, 215, 60));
    fine.setCosmetic(true);
    QPen strong(QColor(0, 120, 215, 120));
    strong.setCosmetic(true);
    for (int x = Step; x < page_.width(); x += Step) {
        painter->setPen(x % (2 * Step) == 0 ? strong : fine);
        painter->drawLine(QPointF(x, 0), QPointF(x, page_.height()));
    }
    // Same pattern as the vertical lines, measured against the page height.
    for (int y = Step; y < page_.height(); y += Step) {
        painter->setPen(y % (2 * Step) == 0 ? strong : fine);
        painter->drawLine(QPointF(0, y), QPointF(page_.width(), y));
    }
}

}  // namespace design::ui
