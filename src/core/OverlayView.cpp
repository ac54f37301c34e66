#include "OverlayView.h"

#include "stage/layers/Transaction.h"

#include <QBitmap>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>

namespace vx {

GradientLayer::Ptr GradientLayer::make() {
    return Ptr(new GradientLayer());
}

void GradientLayer::setColors(const QColor& from, const QColor& to) {
    if (from == from_ && to == to_) return;
    from_ = from;
    to_ = to;
    contentChanged();
}

void GradientLayer::setPoints(QPointF start, QPointF end) {
    if (start == start_ && end == end_) return;
    start_ = start;
    end_ = end;
    contentChanged();
}

void GradientLayer::drawContent(QPainter& painter, const LayerValues& values) const {
    const QRectF b = std::get<QRectF>(values[std::size_t(LayerProperty::bounds)]);
    if (b.isEmpty()) return;
    auto at = [&](QPointF u) { return QPointF(b.left() + u.x() * b.width(), b.top() + u.y() * b.height()); };
    QLinearGradient g(at(start_), at(end_));
    g.setColorAt(0, from_);
    g.setColorAt(1, to_);
    painter.fillRect(b, g);
}

OverlayView::OverlayView(Layer::Ptr root)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint),
      root_(std::move(root)), compositor_(root_) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setWindowTitle(QStringLiteral("Velantrix overlay"));
    // Steps follow the glow's pulse and the ink's fading; the main timer places the window.
    timer_.setInterval(33);
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
}

OverlayView::~OverlayView() = default;

void OverlayView::place(const QRectF& frame) {
    const QRect g = frame.toAlignedRect();
    if (geometry() != g) setGeometry(g);
    // The layers keep the exact frame; the window covers whole pixels around it.
    const QRectF bounds(0, 0, frame.width(), frame.height());
    if (root_->frame() != bounds) withoutActions([&] { root_->setFrame(bounds); });
    stale_ = true;
}

void OverlayView::setTranslucent(bool on) {
    if (on == translucent_) return;
    translucent_ = on;
    if (on) clearMask();
    stale_ = true;
    if (isVisible()) refresh();
}

QImage OverlayView::picture() {
    if (stale_ || compositor_.needsFrame()) {
        const double dpr = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * dpr).toSize();
        if (pixels.isEmpty()) {
            picture_ = QImage();
        } else {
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
    }
    return picture_;
}

void OverlayView::refresh() {
    picture();
    update();
}

void OverlayView::step() {
    if (onStep) onStep();
    if (stale_ || compositor_.needsFrame()) refresh();
}

void OverlayView::paintEvent(QPaintEvent*) {
    const QImage image = picture();
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    if (!image.isNull()) p.drawImage(QPointF(0, 0), image);
}

void OverlayView::showEvent(QShowEvent*) {
    timer_.start();
}

void OverlayView::hideEvent(QHideEvent*) {
    timer_.stop();
}

} // namespace vx
