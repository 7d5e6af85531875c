#pragma once

#include <QGraphicsItem>
#include <QWidget>
#include <optional>

class QGraphicsView;

namespace design::ui {

// A ruler in millimetres along the top or the left of a page view whose
// scene is in tenths of a millimetre. It follows the view's zoom and scroll
// and marks where the pointer is.
class PageRuler : public QWidget {
    Q_OBJECT

  public:
    static constexpr int Thickness = 22;

    PageRuler(Qt::Orientation orientation, QGraphicsView* view, QWidget* parent = nullptr);
    // The pointer's place on the page (tenths of mm); none hides the mark.
    void setPointer(std::optional<double> scenePos);
    // Screen position along the ruler of a place on the page (tenths of mm).
    double toRuler(double scenePos) const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Qt::Orientation orientation_;
    QGraphicsView* view_;
    std::optional<double> pointer_;
};

// Grid lines over the page every 5 mm, stronger every centimetre; drawn
// over the form picture and under the items.
class PageGrid : public QGraphicsItem {
  public:
    static constexpr int Step = 50;  // tenths of mm

    void setPage(const QRectF& page);
    QRectF boundingRect() const override { return page_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    QRectF page_;
};

}  // namespace design::ui
