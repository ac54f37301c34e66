#include "stage/layers/Compositor.h"

#include "stage/layers/LayerPainting.h"
#include "stage/layers/ShapeLayer.h"
#include "base/Clock.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vx {

struct Compositor::Context {
    double now = 0;
    double rootOrientation = -1; // sign of the root's mapping (the picture's y points down)
    QRectF viewport;             // the picture's rectangle in pixels
};

namespace {

template <class T> const T& val(const LayerValues& v, LayerProperty p) {
    return std::get<T>(v[std::size_t(p)]);
}

QMatrix4x4 translation(double x, double y, double z = 0) {
    QMatrix4x4 m;
    m.translate(float(x), float(y), float(z));
    return m;
}

QPointF anchorOffset(const QRectF& b, QPointF anchor) {
    return QPointF(b.x() + anchor.x() * b.width(), b.y() + anchor.y() * b.height());
}

// Sign of the mapped orientation around the layer's centre; 0 when the centre is behind the eye.
double orientation(const QTransform& t, const QPointF& c) {
    auto w = [&](QPointF p) { return t.m13() * p.x() + t.m23() * p.y() + t.m33(); };
    if (w(c) <= 1e-6) return 0;
    const QPointF a = t.map(c), b = t.map(c + QPointF(1, 0)), d = t.map(c + QPointF(0, 1));
    const double cross = (b.x() - a.x()) * (d.y() - a.y()) - (b.y() - a.y()) * (d.x() - a.x());
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

double affineScale(const QTransform& t) {
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

QPainterPath boundsPath(const QRectF& b, double radius) {
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(b, radius, radius);
    else
        path.addRect(b);
    return path;
}

bool anyRunning(const Layer& l);

// Whether the root's own background alone paints the whole picture opaque.
bool coversPicture(const Layer& root, double now) {
    if (root.isHidden() || !root.animationKeys().empty()) return false;
    const LayerValues v = root.presentedValues(now);
    return val<QColor>(v, LayerProperty::backgroundColor).alpha() == 255 &&
           val<double>(v, LayerProperty::opacity) >= 1 && val<double>(v, LayerProperty::cornerRadius) <= 0 &&
           val<QMatrix4x4>(v, LayerProperty::transform).isIdentity() &&
           !val<QRectF>(v, LayerProperty::bounds).isEmpty();
}

// The tiles of a premultiplied picture that hold a pixel that isn't fully transparent, each grown
// by a pixel for the reach of a smooth scale.
QRegion occupiedTiles(const QImage& img) {
    constexpr int tile = 16;
    QRegion out;
    const int w = img.width(), h = img.height();
    for (int ty = 0; ty < h; ty += tile) {
        const int th = std::min(tile, h - ty);
        int runStart = -1;
        auto endRun = [&](int tx) {
            if (runStart < 0) return;
            out += QRect(runStart - 1, ty - 1, tx - runStart + 2, th + 2).intersected(img.rect());
            runStart = -1;
        };
        for (int tx = 0; tx < w; tx += tile) {
            const int tw = std::min(tile, w - tx);
            bool any = false;
            for (int y = ty; y < ty + th && !any; ++y) {
                const auto* line = reinterpret_cast<const quint32*>(img.constScanLine(y)) + tx;
                any = std::any_of(line, line + tw, [](quint32 px) { return px != 0; });
            }
            if (any && runStart < 0) runStart = tx;
            if (!any) endRun(tx);
        }
        endRun(w);
    }
    return out;
}

} // namespace

Compositor::Compositor(Layer::Ptr root) : root_(std::move(root)) {}

void Compositor::setOutputSize(QSize pixels) {
    size_ = pixels;
}

QSize Compositor::outputSize() const {
    if (!size_.isEmpty()) return size_;
    const QSizeF b = root_->bounds().size();
    return QSize(std::max(1, int(std::ceil(b.width()))), std::max(1, int(std::ceil(b.height()))));
}

bool Compositor::needsFrame() const {
    if (latest_.isNull() || latest_.size() != outputSize()) return true;
    if (root_->treeVersion() != lastVersion_) return true;
    const auto clk = root_->clock();
    return clk && root_->animatesBetween(lastTime_, clk->now());
}

QImage Compositor::frame() {
    if (needsFrame()) compose();
    return latest_;
}

QImage Compositor::compose() {
    const auto clk = root_->clock();
    Context ctx;
    ctx.now = clk ? clk->now() : 0;
    const QSize size = outputSize();
    auto reusable = [&](const QImage& old) { return !old.isNull() && old.size() == size && old.isDetached(); };
    // The latest picture still held elsewhere waits as the spare; a new one is made only when
    // both are held.
    QImage img;
    if (reusable(latest_)) {
        img = std::move(latest_);
    } else if (reusable(spare_)) {
        img = std::exchange(spare_, std::move(latest_));
    } else {
        spare_ = std::move(latest_);
    }
    latest_ = QImage();
    if (img.isNull())
        img = newLayerImage(size);
    else if (!coversPicture(*root_, ctx.now)) // an opaque root overwrites the reused picture anyway
        img.fill(Qt::transparent);
    ctx.viewport = QRectF(QPointF(0, 0), QSizeF(size));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QRectF f = root_->frame();
        if (f.width() > 0 && f.height() > 0) {
            const double sx = size.width() / f.width();
            const double sy = size.height() / f.height();
            // The root's superlayer space: y up, the root's frame filling the picture.
            const QTransform parentDevice(sx, 0, 0, -sy, -f.x() * sx, f.bottom() * sy);
            drawLayer(p, *root_, parentDevice, QMatrix4x4(), 1.0, ctx);
        }
    }
    latest_ = img;
    lastVersion_ = root_->treeVersion();
    lastTime_ = ctx.now;
    ++composed_;
    return latest_;
}

void Compositor::drawLayer(QPainter& p, const Layer& layer, const QTransform& parentDevice,
                           const QMatrix4x4& parentSub, double opacity, Context& ctx) const {
    if (layer.hidden_) return;
    const LayerValues v = layer.presentedValues(ctx.now);
    const double op = std::clamp(val<double>(v, LayerProperty::opacity), 0.0, 1.0) * opacity;
    if (op <= 1.0 / 512) return;
    const QRectF b = val<QRectF>(v, LayerProperty::bounds);
    const QPointF pos = val<QPointF>(v, LayerProperty::position);
    const QPointF a = anchorOffset(b, layer.anchor_);
    const QMatrix4x4 m = parentSub * translation(pos.x(), pos.y(), val<double>(v, LayerProperty::zPosition)) *
                         val<QMatrix4x4>(v, LayerProperty::transform) * translation(-a.x(), -a.y());
    const QTransform device = m.toTransform() * parentDevice;
    const double facing = orientation(device, b.center());
    if (facing == 0) return;
    if (!layer.doubleSided_ && facing != ctx.rootOrientation) return;

    const bool perspective = !device.isAffine();
    const bool group = layer.groupOpacity_ && op < 0.999 && !layer.sublayers_.empty();
    const bool blur = layer.blurFilter_ && val<double>(v, LayerProperty::blurRadius) > 0.05;
    const bool shadow = val<double>(v, LayerProperty::shadowOpacity) > 0 &&
                        val<QColor>(v, LayerProperty::shadowColor).alpha() > 0;
    const bool imageMask = layer.mask_ && !dynamic_cast<const ShapeLayer*>(layer.mask_.get());
    if (perspective || group || blur || shadow || imageMask) {
        drawOffscreen(p, layer, v, device, parentDevice, op, perspective || group || blur || imageMask, ctx);
        return;
    }
    p.save();
    p.setTransform(device);
    p.setOpacity(op);
    clipToShapeMask(p, layer, device, ctx);
    paintBody(p, layer, v, device, op, ctx);
    p.restore();
}

void Compositor::clipToShapeMask(QPainter& p, const Layer& layer, const QTransform& device,
                                 Context& ctx) const {
    const auto* mask = dynamic_cast<const ShapeLayer*>(layer.mask_.get());
    if (!mask) return;
    const LayerValues mv = mask->presentedValues(ctx.now);
    const QRectF mb = val<QRectF>(mv, LayerProperty::bounds);
    const QPointF ma = anchorOffset(mb, mask->anchor_);
    const QPointF mp = val<QPointF>(mv, LayerProperty::position);
    const QMatrix4x4 mm = translation(mp.x(), mp.y()) * val<QMatrix4x4>(mv, LayerProperty::transform) *
                          translation(-ma.x(), -ma.y());
    p.setTransform(mm.toTransform() * device);
    p.setClipPath(mask->presentedPath(mv), Qt::IntersectClip);
    p.setTransform(device);
}

void Compositor::paintBody(QPainter& p, const Layer& layer, const LayerValues& v, const QTransform& device,
                           double opacity, Context& ctx) const {
    const QRectF b = val<QRectF>(v, LayerProperty::bounds);
    const double radius =
        std::min(val<double>(v, LayerProperty::cornerRadius), std::min(b.width(), b.height()) / 2);
    const QColor bg = val<QColor>(v, LayerProperty::backgroundColor);
    if (bg.alpha() > 0 && !b.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing, radius > 0);
        p.fillPath(boundsPath(b, radius), bg);
    }
    if (layer.masksToBounds_) {
        p.setRenderHint(QPainter::Antialiasing, radius > 0);
        if (radius > 0)
            p.setClipPath(boundsPath(b, radius), Qt::IntersectClip);
        else
            p.setClipRect(b, Qt::IntersectClip);
    }
    if (!layer.contents_.isNull() && !b.isEmpty()) {
        QRectF target = b;
        const QSizeF is = layer.contents_.size();
        switch (layer.gravity_) {
        case ContentsGravity::resize:
            break;
        case ContentsGravity::resizeAspect:
            target = aspectFitRect(is, b, false);
            break;
        case ContentsGravity::resizeAspectFill:
            target = aspectFitRect(is, b, true);
            break;
        case ContentsGravity::center:
            target = QRectF(b.center().x() - is.width() / 2, b.center().y() - is.height() / 2, is.width(),
                            is.height());
            break;
        }
        p.save();
        p.setRenderHint(QPainter::Antialiasing, !device.isAffine() || device.isRotating());
        flipInto(p, target);
        drawContents(p, target, layer.contents_, layer.scaledContents_);
        p.restore();
    }
    if (layer.hasOwnContent()) {
        p.save();
        layer.drawContent(p, v);
        p.restore();
    }
    if (!layer.sublayers_.empty()) {
        const QMatrix4x4& subT = val<QMatrix4x4>(v, LayerProperty::sublayerTransform);
        QMatrix4x4 sub;
        if (!subT.isIdentity()) {
            const QPointF a = anchorOffset(b, layer.anchor_);
            sub = translation(a.x(), a.y()) * subT * translation(-a.x(), -a.y());
        }
        std::vector<const Layer*> order;
        order.reserve(layer.sublayers_.size());
        for (const auto& s : layer.sublayers_)
            order.push_back(s.get());
        std::stable_sort(order.begin(), order.end(),
                         [](const Layer* x, const Layer* y) { return x->zPosition() < y->zPosition(); });
        for (const Layer* s : order)
            drawLayer(p, *s, device, sub, opacity, ctx);
    }
    const double bw = val<double>(v, LayerProperty::borderWidth);
    const QColor bc = val<QColor>(v, LayerProperty::borderColor);
    if (bw > 0 && bc.alpha() > 0 && !b.isEmpty()) {
        p.setTransform(device);
        p.setOpacity(opacity);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF inner = b.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        p.setPen(QPen(bc, bw));
        p.setBrush(Qt::NoBrush);
        p.drawPath(boundsPath(inner, std::max(0.0, radius - bw / 2)));
    }
}

namespace {

bool anyRunning(const Layer& l) {
    if (!l.animationKeys().empty()) return true;
    if (l.mask() && anyRunning(*l.mask())) return true;
    for (const auto& s : l.sublayers())
        if (anyRunning(*s)) return true;
    return false;
}

// The part of the layer's own coordinates that its picture can cover.
QRectF paintedRegion(const Layer& layer, const LayerValues& v, bool masksToBounds) {
    const QRectF b = val<QRectF>(v, LayerProperty::bounds);
    QRectF r;
    const bool drawsBounds = val<QColor>(v, LayerProperty::backgroundColor).alpha() > 0 ||
                             !layer.contents().isNull() || val<double>(v, LayerProperty::borderWidth) > 0 ||
                             dynamic_cast<const ShapeLayer*>(&layer) == nullptr;
    if (drawsBounds) r = b;
    if (const auto* shape = dynamic_cast<const ShapeLayer*>(&layer)) {
        const double lw = val<double>(v, LayerProperty::lineWidth);
        r = r.united(shape->presentedPath(v).boundingRect().adjusted(-lw, -lw, lw, lw));
    }
    if (!masksToBounds)
        for (const auto& s : layer.sublayers()) {
            if (s->isHidden()) continue;
            r = r.united(s->frame());
        }
    return masksToBounds ? r.intersected(b) : r;
}

} // namespace

QImage Compositor::renderPicture(const Layer& layer, const LayerValues& v, const QRectF& region, double scale,
                                 Context& ctx, QImage reuse) const {
    const QSize pixels(std::max(1, int(std::ceil(region.width() * scale))),
                       std::max(1, int(std::ceil(region.height() * scale))));
    const QTransform localToImage(scale, 0, 0, -scale, -region.left() * scale, region.bottom() * scale);
    QImage img = reusedLayerImage(std::move(reuse), pixels);
    QPainter q(&img);
    q.setRenderHint(QPainter::SmoothPixmapTransform, true);
    q.setTransform(localToImage);
    clipToShapeMask(q, layer, localToImage, ctx);
    paintBody(q, layer, v, localToImage, 1.0, ctx);
    if (layer.mask_ && !dynamic_cast<const ShapeLayer*>(layer.mask_.get())) {
        QImage maskImage = newLayerImage(pixels);
        {
            QPainter mq(&maskImage);
            mq.setRenderHint(QPainter::SmoothPixmapTransform, true);
            drawLayer(mq, *layer.mask_, localToImage, QMatrix4x4(), 1.0, ctx);
        }
        q.resetTransform();
        q.setClipping(false);
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.drawImage(0, 0, maskImage);
    }
    return img;
}

void Compositor::drawOffscreen(QPainter& p, const Layer& layer, const LayerValues& v,
                               const QTransform& device, const QTransform& parentDevice, double opacity,
                               bool pictureNeeded, Context& ctx) const {
    const bool perspective = !device.isAffine();
    // Perspective pictures are drawn from a half-size copy: the transform resamples it anyway.
    const double scale =
        std::max(0.05, (perspective ? affineScale(parentDevice) * 0.5 : affineScale(device)));
    const double shadowOpacity = val<double>(v, LayerProperty::shadowOpacity);
    const bool shadow = shadowOpacity > 0 && val<QColor>(v, LayerProperty::shadowColor).alpha() > 0;
    const double blurPx = layer.blurFilter_ ? val<double>(v, LayerProperty::blurRadius) * scale : 0;
    QRectF region = paintedRegion(layer, v, layer.masksToBounds_);
    if (blurPx > 0 && !layer.masksToBounds_) {
        const double spread = 2 * val<double>(v, LayerProperty::blurRadius);
        region.adjust(-spread, -spread, spread, spread);
    }
    if (!perspective) {
        // Only what can reach the picture (with room for a shadow's spread).
        const double spread = shadow ? val<double>(v, LayerProperty::shadowRadius) * 3 : 0;
        const QRectF visible =
            device.inverted().mapRect(ctx.viewport).adjusted(-spread, -spread, spread, spread);
        region = region.intersected(visible);
    }
    if (region.isEmpty() || region.width() * scale > 16384 || region.height() * scale > 16384) return;
    auto imageToLocal = [](double s, const QRectF& area) {
        return QTransform(1 / s, 0, 0, -1 / s, area.left(), area.bottom());
    };

    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::Antialiasing, perspective || device.isRotating());
    if (shadow) {
        // A shadow is soft: it is drawn from a small copy blurred by a few pixels.
        const double deviation = val<double>(v, LayerProperty::shadowRadius) * scale / 2;
        const double shadowReduce = std::max(1.0, deviation / 2);
        const QPointF shadowShift = val<QPointF>(v, LayerProperty::shadowOffset);
        const QTransform shift = QTransform::fromTranslate(shadowShift.x(), shadowShift.y());
        const double shadowAlpha = opacity * std::clamp(shadowOpacity, 0.0, 1.0);
        // As soft as the small copy's: its box passes, and its pixels scaled back up.
        const double softness =
            std::hypot(shadowReduce * blurredDeviation(deviation / shadowReduce), shadowReduce / 2);
        const auto* shape = perspective ? nullptr : dynamic_cast<const ShapeLayer*>(&layer);
        // A circle's glow (click rings, the iris) is painted from its profile, with no picture.
        if (!shape || !shape->paintRoundShadow(p, v, shift * device, shadowAlpha, softness)) {
            // Room for the blur to spread beyond the shape, or the glow ends in a straight edge.
            const double spread = 1.5 * val<double>(v, LayerProperty::shadowRadius);
            const QRectF shadowRegion = region.adjusted(-spread, -spread, spread, spread);
            QImage tinted = renderPicture(layer, v, shadowRegion, scale / shadowReduce, ctx);
            {
                QPainter tq(&tinted);
                tq.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tq.fillRect(tinted.rect(), val<QColor>(v, LayerProperty::shadowColor));
            }
            tinted = blurImage(tinted, deviation / shadowReduce);
            const QTransform shadowToDevice = imageToLocal(scale / shadowReduce, shadowRegion) * shift * device;
            p.setTransform(shadowToDevice);
            p.setOpacity(shadowAlpha);
            // The glow of a thin shape (a ring) leaves most of its picture empty: scaling it up
            // costs per covered pixel, so only the parts that hold anything are drawn.
            const QRegion occupied =
                shadowToDevice.type() <= QTransform::TxScale ? occupiedTiles(tinted) : QRegion(tinted.rect());
            if (!occupied.isEmpty()) {
                p.save();
                if (occupied != QRegion(tinted.rect())) p.setClipRegion(occupied, Qt::IntersectClip);
                p.drawImage(0, 0, tinted);
                p.restore();
            }
        }
    }
    if (!pictureNeeded) {
        // Only the shadow needed a picture of its own; the layer itself is drawn directly.
        p.setTransform(device);
        p.setOpacity(opacity);
        clipToShapeMask(p, layer, device, ctx);
        paintBody(p, layer, v, device, opacity, ctx);
        p.restore();
        return;
    }
    // A blurred picture loses its detail anyway: it is drawn small and the small copy blurred.
    const double reduce = blurPx > 4 ? blurPx / 2 : 1.0;
    const double rasterScale = scale / reduce;
    auto& cache = layer.cache_;
    bool cacheable = true;
    for (const auto& s : layer.sublayers_)
        cacheable = cacheable && !anyRunning(*s);
    if (layer.mask_ && anyRunning(*layer.mask_)) cacheable = false;
    if (layer.animatesOwnContent()) cacheable = false;
    if (!cacheable || cache.version != layer.rasterVersion_ || cache.scale != rasterScale ||
        cache.region != region || cache.image.isNull()) {
        // A picture redrawn every frame (a live capture) reuses its memory when nobody holds it.
        cache.image = renderPicture(layer, v, region, rasterScale, ctx, std::move(cache.image));
        cache.version = layer.rasterVersion_;
        cache.scale = rasterScale;
        cache.region = region;
    }
    QImage picture = cache.image;
    if (blurPx > 0) picture = blurImage(picture, blurPx / reduce);
    const QTransform toDevice = imageToLocal(rasterScale, region) * device;
    p.setOpacity(opacity);
    if (!perspective || !drawProjectedAtHalf(p, picture, toDevice)) {
        p.setTransform(toDevice);
        p.drawImage(0, 0, picture);
    }
    p.restore();
}

bool Compositor::drawProjectedAtHalf(QPainter& p, const QImage& picture, const QTransform& toDevice) const {
    // A projected picture costs per target pixel, and it was drawn from a half-size copy anyway:
    // projecting it at half the resolution and scaling that up keeps its detail at a quarter of
    // the cost. The painter's clip still applies to the scaled-up copy.
    if (!p.device()) return false;
    QPolygonF corners;
    for (const QPointF c : {QPointF(0, 0), QPointF(picture.width(), 0),
                            QPointF(picture.width(), picture.height()), QPointF(0, picture.height())}) {
        const double w = toDevice.m13() * c.x() + toDevice.m23() * c.y() + toDevice.m33();
        if (w <= 1e-3) return false; // partly behind the eye: Qt clips that itself
        corners << toDevice.map(c);
    }
    p.resetTransform();
    QRect area = corners.boundingRect().toAlignedRect().intersected(
        QRect(0, 0, p.device()->width(), p.device()->height()));
    if (p.hasClipping()) area &= p.clipBoundingRect().toAlignedRect();
    if (area.isEmpty()) return true;
    QImage half =
        reusedLayerImage(std::move(halfScratch_), QSize((area.width() + 1) / 2, (area.height() + 1) / 2));
    {
        QPainter q(&half);
        // Without antialiasing: the scaled-up copy softens the edges anyway, and a projected
        // picture through the antialiasing rasterizer costs several times as much.
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        q.setTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()) *
                       QTransform::fromScale(0.5, 0.5));
        q.drawImage(0, 0, picture);
    }
    p.drawImage(QRectF(area.topLeft(), QSizeF(half.size() * 2)), half);
    halfScratch_ = std::move(half);
    return true;
}

} // namespace vx
