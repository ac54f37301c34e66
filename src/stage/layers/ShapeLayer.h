#pragma once
#include "stage/layers/Layer.h"

namespace vx {

// A layer that draws a path: filled (black unless set) and stroked (no stroke unless set).
class ShapeLayer : public Layer {
public:
    using Ptr = std::shared_ptr<ShapeLayer>;
    static Ptr make();

    QPainterPath path() const { return get<QPainterPath>(LayerProperty::path); }
    void setPath(const QPainterPath& p) { set(LayerProperty::path, p); }
    QColor fillColor() const { return get<QColor>(LayerProperty::fillColor); }
    void setFillColor(const QColor& c) { set(LayerProperty::fillColor, c); }
    QColor strokeColor() const { return get<QColor>(LayerProperty::strokeColor); }
    void setStrokeColor(const QColor& c) { set(LayerProperty::strokeColor, c); }
    double lineWidth() const { return get<double>(LayerProperty::lineWidth); }
    void setLineWidth(double w) { set(LayerProperty::lineWidth, w); }
    // The drawn share of the stroke, from its start (1 = all of it).
    double strokeEnd() const { return get<double>(LayerProperty::strokeEnd); }
    void setStrokeEnd(double e) { set(LayerProperty::strokeEnd, e); }

    Qt::FillRule fillRule() const { return fillRule_; }
    void setFillRule(Qt::FillRule rule);
    Qt::PenCapStyle lineCap() const { return cap_; }
    void setLineCap(Qt::PenCapStyle cap);
    Qt::PenJoinStyle lineJoin() const { return join_; }
    void setLineJoin(Qt::PenJoinStyle join);

    // The path as presented, with this layer's fill rule.
    QPainterPath presentedPath(const LayerValues& values) const;
    // Paints the shadow of a lone circle (no contents, background, border or sublayers) straight
    // from its blurred profile, a Gaussian of `deviation` pixels, under a `device` that only
    // scales evenly and moves; false for anything else.
    bool paintRoundShadow(QPainter& painter, const LayerValues& values, const QTransform& device,
                          double opacity, double deviation) const;

protected:
    ShapeLayer() = default;
    void drawContent(QPainter& painter, const LayerValues& values) const override;
    bool hasOwnContent() const override { return true; }

private:
    Qt::FillRule fillRule_ = Qt::WindingFill;
    Qt::PenCapStyle cap_ = Qt::FlatCap;
    Qt::PenJoinStyle join_ = Qt::MiterJoin;
};

} // namespace vx
