#pragma once
#include <QImage>
#include <QRectF>
#include <QtGlobal>

class QPainter;

namespace vx {

// A new transparent picture for layer drawing: premultiplied ARGB at 72 dots per inch, so that
// font points equal layer points.
QImage newLayerImage(QSize pixels);
// `reuse` cleared to transparent when it has that size and nobody else holds it, else a new picture.
QImage reusedLayerImage(QImage reuse, QSize pixels);
// The device text is measured on (the same resolution as newLayerImage).
const QImage& layerReferenceDevice();
// Mirrors the painter vertically within `rect`, so that pictures and text drawn into `rect`
// come out upright in a y-up layer.
void flipInto(QPainter& painter, const QRectF& rect);
// An approximate Gaussian blur with standard deviation `radius` pixels, made on a reduced copy
// for large radii; the result has the input's size.
QImage blurImage(const QImage& image, double radius);
// The deviation blurImage's approximation really has for `radius`.
double blurredDeviation(double radius);
// A contents picture scaled once for a layer that shows it at the same place frame after frame.
struct ScaledContents {
    qint64 key = 0;
    QRectF device;
    QImage image;
};
// Draws `image` into `target` as QPainter::drawImage does. Where the painter only scales, the
// image was drawn to the same device rectangle last time and lies wholly inside the device, the
// scaled copy kept in `kept` is copied instead: a still picture costs one scaling, not one a frame.
void drawContents(QPainter& painter, const QRectF& target, const QImage& image, ScaledContents& kept);
// The rectangle a picture of `imageSize` takes in `bounds` for a contents gravity.
QRectF aspectFitRect(QSizeF imageSize, const QRectF& bounds, bool fill);
// A picture of `imageSize` fitted inside a box of whole pixels, aspect kept, on whole pixels.
QRect aspectFitPixels(QSize imageSize, QSize box);

} // namespace vx
