#pragma once
#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace vx {

// Shapes and strokes shared by the controls. Strokes lie inside the shape's rectangle, so a
// 1-point border never spills over a neighbour.
QPainterPath roundedRect(const QRectF& rect, double radius);
QPainterPath capsule(const QRectF& rect);

// Fills the rounded rectangle and strokes its border `lineWidth` wide, inside `rect`; a
// transparent border colour draws no stroke.
void paintCard(QPainter& p, const QRectF& rect, double radius, const QBrush& fill, const QColor& border,
               double lineWidth = 1.0);

// A soft shadow under `shape`: `color` spread over `radius`, shifted by `offset`.
void paintShadow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius, QPointF offset);
// The same under what `image` covers where it is drawn at `target`.
void paintShadow(QPainter& p, const QImage& image, const QRectF& target, const QColor& color, double radius,
                 QPointF offset);

// The chevron of a foldable header, in a square of side `side` centred at `centre`, turned by
// `degrees` (0 points right, 90 points down).
void paintChevron(QPainter& p, QPointF centre, double side, double degrees, const QColor& color);

// The program's mark filling the square `rect`: a brand-gradient tile with a small stage on it.
void paintLogo(QPainter& p, const QRectF& rect);

} // namespace vx
