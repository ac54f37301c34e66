#include "stage/overlays/PresenterOverlays.h"

#include "stage/ink/InkCanvas.h"
#include "stage/overlays/OverlayView.h"
#include "platform/OverlaySupport.h"
#include "stage/layers/Transaction.h"
#include "stage/layers/TimingCurve.h"

#include <QApplication>
#include <QPainterPath>
#include <cmath>

namespace vx {

OverlayWindow::OverlayWindow(const Platform& platform)
    : content(Layer::make()), support_(platform.overlaySupport), clock_(platform.clock) {}

OverlayWindow::~OverlayWindow() {
    // A window can only go while the application still exists.
    if (QCoreApplication::instance()) delete view_;
}

void OverlayWindow::orderOut() {
    visible = false;
    if (view_) view_->hide();
}

void OverlayWindow::orderAbove(std::uint32_t window) {
    level = kNormalLevel;
    above = window;
    visible = true;
    show();
}

void OverlayWindow::orderInFront() {
    level = kFrontLevel;
    above.reset();
    visible = true;
    show();
}

void OverlayWindow::show() {
    if (!view_) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        view_ = new OverlayView(content, clock_);
        if (!number) number = std::uint32_t(view_->winId());
        backingScale = view_->devicePixelRatioF();
    }
    const OverlaySupport& support = *support_;
    const bool translucent = !support.translucent || support.translucent();
    if (needsTranslucency && !translucent) {
        view_->hide();
        return;
    }
    view_->setTranslucent(translucent);
    view_->place(frame);
    if (!view_->isVisible()) view_->show();
    view_->refreshIfChanged();
    // Ordered again on every call, so it follows when another window comes between. The window
    // manager does not stack these windows: over a window they go directly above it, else on top.
    // (The window list in memory knows client windows, not the frames the overlay sits above, so
    // it cannot tell whether the overlay is still in place.)
    if (level == kNormalLevel && above && support.orderAbove && support.orderAbove(view_->winId(), *above))
        return;
    if (support.raises) view_->raise();
}

namespace {

const QColor kBrandAmber = QColor::fromRgbF(0.91f, 0.675f, 0.227f);
const QColor kBrandOrange = QColor::fromRgbF(0.937f, 0.592f, 0.102f);
constexpr double kPulseHalf = 1.6; // seconds from the faint glow to the full one
constexpr int kStillLook = -1;
// The glow reaches this far beyond the middle of its line at the pulse's full strength.
constexpr double kGlowReach = 3 * 18 + 3;

} // namespace

GlowOverlay::GlowOverlay(const Platform& platform)
    : window(platform), glow(GlowLayer::make()), clock_(platform.clock),
      reduceMotion_(platform.reduceMotion) {
    glow->setFillColor(Qt::transparent);
    glow->setStrokeColor(kBrandAmber);
    glow->setLineWidth(3);
    glow->setHalo(kBrandOrange, 9, 1);
    glow->setLineGradient(kBrandAmber, kBrandOrange);
    window.content->addSublayer(glow);
}

void GlowOverlay::update(std::optional<std::uint32_t> windowNumber, std::optional<WindowShape> newShape,
                         const ScreenRect& newRect) {
    rect = newRect;
    shape = std::move(newShape);
    double m = 0, r = 0;
    WindowShape insets;
    if (windowNumber) {
        m = 14;
        r = 13.5;
        if (shape) {
            r = shape->radius + 1.5;
            insets = *shape;
        }
    }
    const QRectF content(rect.x + insets.left, rect.y + insets.top, rect.width - insets.left - insets.right,
                         rect.height - insets.top - insets.bottom);
    const QRectF frame = content.adjusted(-m, -m, m, m);
    const bool moved = window.frame != frame || r != radius || !window.visible;
    if (window.frame != frame || r != radius) {
        radius = r;
        window.frame = frame;
        withoutActions([&] {
            const QRectF bounds(0, 0, frame.width(), frame.height());
            glow->setFrame(bounds);
            // A window's 3-point line lies just outside its content; a display's just inside.
            const double inset = windowNumber ? m - 1.5 : 3;
            glow->setOutline(bounds.adjusted(inset, inset, -inset, -inset), r);
        });
    }
    // The pulse runs on the overlay's own steps; the timer following the window only places it.
    if (moved) pulseAt(clock_->now());
    if (windowNumber)
        window.orderAbove(*windowNumber);
    else
        window.orderInFront();
    if (OverlayView* v = window.view()) {
        if (!v->onStep) v->onStep = [this] { pulseAt(clock_->now()); };
        // The eased pulse changes level up to twice as fast as on average; steps follow that.
        v->setStepInterval(kPulseHalf / pulseLevels() / 3);
        const double inset = (windowNumber ? m - 1.5 : 3) + kGlowReach;
        const QRectF middle = QRectF(QPointF(0, 0), frame.size()).adjusted(inset, inset, -inset, -inset);
        v->setClearMiddle(middle.isValid() ? middle.toAlignedRect() : QRect());
    }
}

void GlowOverlay::pulseAt(double seconds) {
    const bool still = reduceMotion_->isOn();
    const int levels = pulseLevels();
    int level = kStillLook;
    if (!still) {
        // Ease in and out towards the full glow, then back again, in a few steps that each come
        // back every cycle: every step's picture is drawn once.
        const double phase = std::fmod(std::max(0.0, seconds), 2 * kPulseHalf);
        const double u = phase <= kPulseHalf ? phase / kPulseHalf : 2 - phase / kPulseHalf;
        level = int(std::lround(TimingCurve::easeInEaseOut().valueAt(u) * levels));
    }
    const auto apply = [this, level, levels] {
        double radiusNow = 9, opacity = 1;
        if (level != kStillLook) {
            const double e = double(level) / levels;
            radiusNow = 4 + 14 * e;
            opacity = 0.25 + 0.75 * e;
        }
        glow->setHalo(kBrandOrange, radiusNow, opacity);
    };
    if (OverlayView* v = window.view())
        v->showLook(level + (levels << 8), apply);
    else
        apply();
}

int GlowOverlay::pulseLevels() const {
    // Without a compositing manager every step also cuts the window's shape again: fewer steps.
    const OverlayView* v = window.view();
    return v && !v->translucent() ? 5 : 12;
}

InkOverlay::InkOverlay(const Platform& platform)
    : window(platform), host(Layer::make()), clock_(platform.clock) {
    // The canvas's fading runs on the model's clock.
    window.content->setClock(clock_);
    window.content->addSublayer(host);
}

InkOverlay::~InkOverlay() = default;

const std::shared_ptr<InkCanvas>& InkOverlay::ink() {
    if (!ink_) {
        Layer* h = host.get();
        ink_ = std::make_shared<InkCanvas>(
            host, [h](PicturePoint p) { return layerPoint(p, LayerRect(h->bounds())); },
            [h] { return std::max(3.0, 0.007 * h->bounds().height()); }, clock_);
    }
    return ink_;
}

void InkOverlay::update(const ScreenRect& rect, std::optional<std::uint32_t> windowNumber) {
    if (window.frame != rect.qt()) {
        window.frame = rect.qt();
        withoutActions([&] { host->setFrame(QRectF(0, 0, rect.width, rect.height)); });
        if (ink_) ink_->relayout();
    }
    if (windowNumber)
        window.orderAbove(*windowNumber);
    else
        window.orderInFront();
}

SpotlightOverlay::SpotlightOverlay(const Platform& platform)
    : window(platform), dimHost(Layer::make()), dimOutside(ShapeLayer::make()), beamLayer(Layer::make()) {
    dimHost->setAllowsGroupOpacity(true);
    dimOutside->setFillColor(Qt::black);
    dimOutside->setFillRule(Qt::OddEvenFill);
    dimHost->addSublayer(dimOutside);
    dimHost->addSublayer(beamLayer);
    window.content->addSublayer(dimHost);
    // Dimming shown opaque would black the screen out.
    window.needsTranslucency = true;
}

void SpotlightOverlay::placeBeam(const QRectF& bounds, const QRectF& beam) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(bounds);
    path.addRect(beam.adjusted(1, 1, -1, -1));
    dimOutside->setPath(path);
    beamLayer->setFrame(beam);
}

} // namespace vx
