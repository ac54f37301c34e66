#pragma once
#include <QColor>
#include <QMatrix4x4>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <variant>

namespace vx {

// A value a layer property can hold and an animation can move between.
using LayerValue = std::variant<double, QPointF, QRectF, QColor, QMatrix4x4, QPainterPath>;

// The value at fraction t of the way from a to b (t may leave [0, 1] for overshooting curves).
// Transforms without shear interpolate translation, scale and rotation separately, so a turning
// card keeps its size between keyframes; paths interpolate point by point when their shapes match.
LayerValue interpolate(const LayerValue& a, const LayerValue& b, double t);
QMatrix4x4 interpolateTransform(const QMatrix4x4& a, const QMatrix4x4& b, double t);

} // namespace vx
