#pragma once
#include "stage/layers/Layer.h"

#include <QImage>
#include <QSize>

namespace vx {

// Draws a layer tree into one picture on the main thread. A picture handed out is never written
// again: the next one reuses its memory only when nobody else holds it.
class Compositor {
public:
    explicit Compositor(Layer::Ptr root);

    // The picture's size in pixels; the root's bounds are scaled to fill it. Empty: the root's
    // bounds at one pixel per point.
    void setOutputSize(QSize pixels);
    QSize outputSize() const;

    // Whether the tree changed or an animation moved since the last picture.
    bool needsFrame() const;
    // A new picture when needed, else the last one.
    QImage frame();
    // A new picture now.
    QImage compose();
    const QImage& latest() const { return latest_; }
    // Called after each change of the tree; a running animation is not a change (poll needsFrame
    // while one runs).
    void setChangeObserver(std::function<void()> observer) { root_->setTreeObserver(std::move(observer)); }
    int composedCount() const { return composed_; }

private:
    struct Context;
    void drawLayer(QPainter& p, const Layer& layer, const QTransform& parentDevice,
                   const QMatrix4x4& parentSub, double opacity, Context& ctx) const;
    void paintBody(QPainter& p, const Layer& layer, const LayerValues& v, const QTransform& device,
                   double opacity, Context& ctx) const;
    // Draws the layer through a picture of its own (perspective, group opacity, blur, image
    // mask) and its shadow; without `pictureNeeded` only the shadow goes through a picture.
    void drawOffscreen(QPainter& p, const Layer& layer, const LayerValues& v, const QTransform& device,
                       const QTransform& parentDevice, double opacity, bool pictureNeeded,
                       Context& ctx) const;
    // Draws a picture under a perspective `toDevice` through a half-resolution copy; false when it
    // must be drawn directly.
    bool drawProjectedAtHalf(QPainter& p, const QImage& picture, const QTransform& toDevice) const;
    // Draws the layer into a picture of its own; `reuse` lends its memory when it fits.
    QImage renderPicture(const Layer& layer, const LayerValues& v, const QRectF& region, double scale,
                         Context& ctx, QImage reuse = {}) const;
    void clipToShapeMask(QPainter& p, const Layer& layer, const QTransform& device, Context& ctx) const;

    Layer::Ptr root_;
    QSize size_;
    QImage latest_;
    // The picture before the latest: while someone still reads the latest (the preview, a
    // recording), the next picture reuses this one's memory once it is let go.
    QImage spare_;
    std::uint64_t lastVersion_ = 0;
    double lastTime_ = 0;
    int composed_ = 0;
    // The half-resolution projection's memory, kept between frames.
    mutable QImage halfScratch_;
};

} // namespace vx
