/*
 * Records what a QPainter draws instead of rasterising it. RecordingDevice reports a chosen
 * resolution and hands every painter the same RecordingEngine, which stores each text run and line
 * in device pixels. The engine follows the painter's pen and font through updateState, so each
 * record carries the state in force when it was drawn. Pixmaps and polygons are accepted and
 * dropped. The recorded lists only grow until a caller clears them.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <vector>

// A paint device of a chosen resolution that keeps what was drawn on it:
// texts with their baseline point, font and colour, and lines with their pen
// width. Coordinates are device pixels.
class RecordingEngine : public QPaintEngine {
public:
    struct Text {
        QPointF baseline;
        QString text;
        QFont font;
        QColor color;
    };
    struct Line {
        QLineF line;
        qreal width;
    };

    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Only the pen and the font are kept; a text takes its colour from the pen.
    void updateState(const QPaintEngineState& s) override {
        if (s.state() & DirtyPen) pen_ = s.pen();
        if (s.state() & DirtyFont) font_ = s.font();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts.push_back({p, item.text(), font_, pen_.color()});
    }
    // Both overloads record every line of the batch with the current pen width; the integer form
    // is widened to QLineF.
    void drawLines(const QLineF* l, int n) override {
        for (int i = 0; i < n; ++i) lines.push_back({l[i], pen_.widthF()});
    }
    void drawLines(const QLine* l, int n) override {
        for (int i = 0; i < n; ++i) lines.push_back({QLineF(l[i]), pen_.widthF()});
    }
    Type type() const override { return User; }

    std::vector<Text> texts;
    std::vector<Line> lines;

private:
    QPen pen_;
    QFont font_;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(int dpiX, int dpiY) : dpiX_(dpiX), dpiY_(dpiY) {}
    ~RecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }
    RecordingEngine& engine() { return engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            // The page is 20 inches square, 20 × dpi pixels and 508 mm, so pixels per millimetre
            // agree with the reported dpi. For example, 254 dpi gives 5080 pixels, 10 per
            // millimetre.
            case PdmWidth: return 20 * dpiX_;
            case PdmHeight: return 20 * dpiY_;
            case PdmWidthMM: return 508;
            case PdmHeightMM: return 508;
            case PdmNumColors: return 0x7fffffff;
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmPhysicalDpiX: return dpiX_;
            case PdmDpiY:
            case PdmPhysicalDpiY: return dpiY_;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
            default: return 0;
        }
    }

private:
    int dpiX_, dpiY_;
    // Mutable because paintEngine is const yet must hand out a writable engine.
    mutable RecordingEngine engine_;
};
