#include "stage/overlays/OverlayView.h"

#include "stage/layers/LayerPainting.h"
#include "stage/layers/Transaction.h"

#include <QBitmap>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// Pieces are in device pixels; a painter on a picture or window with a ratio works in logical ones.
QRectF logicalRect(const QRect& pixels, double dpr) {
    return QRectF(QPointF(pixels.topLeft()) / dpr, QSizeF(pixels.size()) / dpr);
}

bool clearIn(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        if (std::any_of(line + area.left(), line + area.right() + 1, [](quint32 px) { return px != 0; }))
            return false;
    }
    return true;
}

// `middle` grown as far towards the edges as `image` is clear: a faint step of a glow reaches less
// far than its band allows for. The grown part is checked whole, so nothing drawn is left out.
QRect grownClearMiddle(const QImage& image, const QRect& middle) {
    if (middle.isEmpty()) return middle;
    const QRect all = image.rect();
    QRect grown = middle;
    while (grown.top() > 0 && clearIn(image, QRect(middle.left(), grown.top() - 1, middle.width(), 1)))
        grown.setTop(grown.top() - 1);
    while (grown.bottom() < all.bottom() &&
           clearIn(image, QRect(middle.left(), grown.bottom() + 1, middle.width(), 1)))
        grown.setBottom(grown.bottom() + 1);
    while (grown.left() > 0 && clearIn(image, QRect(grown.left() - 1, middle.top(), 1, middle.height())))
        grown.setLeft(grown.left() - 1);
    while (grown.right() < all.right() &&
           clearIn(image, QRect(grown.right() + 1, middle.top(), 1, middle.height())))
        grown.setRight(grown.right() + 1);
    for (const QRect& r : QRegion(grown).subtracted(middle))
        if (!clearIn(image, r)) return middle;
    return grown;
}

} // namespace

GlowLayer::Ptr GlowLayer::make() {
    return Ptr(new GlowLayer());
}

void GlowLayer::setOutline(const QRectF& rect, double radius) {
    rect_ = rect;
    corner_ = radius;
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    setPath(path);
}

void GlowLayer::setHalo(const QColor& color, double radius, double opacity) {
    if (color == haloColor_ && radius == haloRadius_ && opacity == haloOpacity_) return;
    haloColor_ = color;
    haloRadius_ = radius;
    haloOpacity_ = opacity;
    contentChanged();
}

void GlowLayer::setLineGradient(const QColor& from, const QColor& to) {
    if (from == lineFrom_ && to == lineTo_) return;
    lineFrom_ = from;
    lineTo_ = to;
    contentChanged();
}

void GlowLayer::drawContent(QPainter& painter, const LayerValues& values) const {
    const double width = std::get<double>(values[std::size_t(LayerProperty::lineWidth)]);
    if (haloOpacity_ > 0 && haloRadius_ > 0 && haloColor_.alpha() > 0 && !rect_.isEmpty()) {
        const QTransform& t = painter.worldTransform();
        const double scale = std::max(0.25, std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21())));
        // A pulse passes through the same radii again and again: each is blurred once.
        const int quarters = int(std::lround(haloRadius_ * 4));
        const double radius = quarters / 4.0;
        const double spread = 3 * radius;
        const double m = spread + width / 2; // from the glow's outer edge to the middle of the line
        // A corner reaches far enough in that the sides' profiles are not touched by the other sides.
        const double c = m + std::max(corner_, spread) + 1;
        const double side = 2 * c + 1;
        if (tiles_.corner != corner_ || tiles_.width != width || tiles_.scale != scale ||
            tiles_.color != haloColor_.rgba()) {
            tiles_ = Tiles{{}, corner_, width, scale, haloColor_.rgba()};
        }
        QImage& tile = tiles_.byRadius[quarters];
        if (tile.isNull()) {
            const int px = int(std::ceil(side * scale));
            QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            {
                QPainter q(&img);
                q.setRenderHint(QPainter::Antialiasing);
                q.scale(px / side, px / side);
                q.setPen(QPen(haloColor_, width));
                q.setBrush(Qt::NoBrush);
                const QRectF line(m, m, side - 2 * m, side - 2 * m);
                if (corner_ > 0)
                    q.drawRoundedRect(line, corner_, corner_);
                else
                    q.drawRect(line);
            }
            tile = blurImage(img, radius * scale / 2);
        }
        // Nine pieces without the middle, which the glow does not reach.
        const QRectF outer = rect_.adjusted(-m, -m, m, m);
        const double k = tile.width() / side;
        const double xs[] = {outer.left(), outer.left() + c, outer.right() - c, outer.right()};
        const double ys[] = {outer.top(), outer.top() + c, outer.bottom() - c, outer.bottom()};
        const double ts[] = {0, c, c + 1, side};
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(painter.opacity() * haloOpacity_);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (i == 1 && j == 1) continue;
                const QRectF target(QPointF(xs[i], ys[j]), QPointF(xs[i + 1], ys[j + 1]));
                if (target.width() <= 0 || target.height() <= 0) continue;
                const QRectF source(QPointF(ts[i] * k, ts[j] * k), QPointF(ts[i + 1] * k, ts[j + 1] * k));
                painter.drawImage(target, tile, source);
            }
        painter.restore();
    }
    ShapeLayer::drawContent(painter, values);
    // Stroked with the gradient directly rather than a gradient layer masked by the line: a mask
    // costs two pictures the size of the whole window, though only the line is drawn.
    const QRectF b = std::get<QRectF>(values[std::size_t(LayerProperty::bounds)]);
    if (lineFrom_.alpha() > 0 && lineTo_.alpha() > 0 && width > 0 && !b.isEmpty()) {
        QLinearGradient g(b.topLeft() + QPointF(0, b.height()), b.topLeft() + QPointF(b.width(), 0));
        g.setColorAt(0, lineFrom_);
        g.setColorAt(1, lineTo_);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(g), width, Qt::SolidLine, lineCap(), lineJoin()));
        painter.drawPath(presentedPath(values));
    }
}

OverlayView::OverlayView(Layer::Ptr root, std::shared_ptr<Clock> clock)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint),
      root_(std::move(root)), compositor_(root_), timer_(std::move(clock)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setWindowTitle(QStringLiteral("Velantrix overlay"));
}

OverlayView::~OverlayView() = default;

void OverlayView::place(const QRectF& frame) {
    const QRect g = frame.toAlignedRect();
    if (geometry() != g) {
        setGeometry(g);
        stale_ = true;
    }
    // The layers keep the exact frame; the window covers whole pixels around it.
    const QRectF bounds(0, 0, frame.width(), frame.height());
    if (root_->frame() != bounds) withoutActions([&] { root_->setFrame(bounds); });
}

void OverlayView::setStepInterval(double seconds) {
    if (seconds == stepInterval_) return;
    stepInterval_ = seconds;
    if (timer_.isActive()) timer_.start(stepInterval_, true, [this] { step(); });
}

void OverlayView::setClearMiddle(const QRect& rect) {
    if (rect == clearMiddle_) return;
    clearMiddle_ = rect;
    looks_.clear();
}

void OverlayView::showLook(int key, const std::function<void()>& apply) {
    if (stale_ || root_->treeVersion() != looksVersion_) {
        looks_.clear();
    } else if (const auto kept = looks_.find(key); kept != looks_.end()) {
        if (shownLook_ != key) showKept(kept->second);
        shownLook_ = key;
        return;
    }
    apply();
    layersLook_ = key;
    looksVersion_ = root_->treeVersion();
    if (isVisible()) refresh();
}

void OverlayView::keepLook() {
    if (!layersLook_ || picture_.isNull()) return;
    Look look;
    const double dpr = picture_.devicePixelRatio();
    const QRect middle(
        QPoint(int(std::ceil(clearMiddle_.left() * dpr)), int(std::ceil(clearMiddle_.top() * dpr))),
        QPoint(int((clearMiddle_.right() + 1) * dpr) - 1, int((clearMiddle_.bottom() + 1) * dpr) - 1));
    for (const QRect& r : QRegion(picture_.rect()).subtracted(grownClearMiddle(picture_, middle)))
        look.pieces.emplace_back(r, picture_.copy(r));
    if (!translucent_) look.shape = mask();
    looks_[*layersLook_] = std::make_shared<const Look>(std::move(look));
    shownLook_ = layersLook_;
}

std::size_t OverlayView::keptBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, look] : looks_)
        for (const auto& piece : look->pieces)
            bytes += std::size_t(piece.second.sizeInBytes());
    return bytes;
}

void OverlayView::showKept(std::shared_ptr<const Look> look) {
    // Painted from the pieces rather than into the last picture: that picture is the compositor's
    // too, and writing it would copy the whole window. The last look may reach further than this one.
    if (!translucent_) setMask(look->shape);
    kept_ = std::move(look);
    update(QRegion(rect()).subtracted(clearMiddle_));
}

void OverlayView::setTranslucent(bool on) {
    if (on == translucent_) return;
    translucent_ = on;
    if (on) clearMask();
    stale_ = true;
    if (isVisible()) refresh();
}

void OverlayView::compose() {
    if (!stale_ && !compositor_.needsFrame()) return;
    // Another change than a look's own makes the kept looks wrong.
    if (stale_ || root_->treeVersion() != looksVersion_) looks_.clear();
    kept_ = nullptr;
    const double dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Let go of the last picture first, so the compositor draws the next one into its memory.
    picture_ = QImage();
    if (!pixels.isEmpty()) {
        compositor_.setOutputSize(pixels);
        picture_ = compositor_.compose();
        picture_.setDevicePixelRatio(dpr);
    }
    stale_ = false;
    if (!translucent_ && !picture_.isNull()) {
        // Only what is at least half opaque stays; it shows opaque.
        QBitmap shape = QBitmap::fromImage(picture_.createAlphaMask(Qt::ThresholdAlphaDither));
        shape.setDevicePixelRatio(dpr);
        setMask(shape);
    }
    looksVersion_ = root_->treeVersion();
    keepLook();
}

void OverlayView::paintPicture(QPainter& p) const {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), Qt::transparent);
    if (kept_) {
        const double dpr = picture_.devicePixelRatio();
        for (const auto& [rect, image] : kept_->pieces)
            p.drawImage(logicalRect(rect, dpr), image);
    } else if (!picture_.isNull()) {
        p.drawImage(QPointF(0, 0), picture_);
    }
}

QImage OverlayView::picture() {
    compose();
    if (!kept_) return picture_;
    QImage shown(picture_.size(), QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(picture_.devicePixelRatio());
    QPainter p(&shown);
    paintPicture(p);
    return shown;
}

void OverlayView::refresh() {
    compose();
    update();
}

void OverlayView::refreshIfChanged() {
    if (stale_ || compositor_.needsFrame()) refresh();
}

void OverlayView::step() {
    if (onStep) onStep();
    if (stale_ || compositor_.needsFrame()) refresh();
}

void OverlayView::paintEvent(QPaintEvent*) {
    compose();
    QPainter p(this);
    paintPicture(p);
}

void OverlayView::showEvent(QShowEvent*) {
    // Steps follow the glow's pulse and the ink's fading; the main timer places the window.
    timer_.start(stepInterval_, true, [this] { step(); });
}

void OverlayView::hideEvent(QHideEvent*) {
    timer_.stop();
}

} // namespace vx
