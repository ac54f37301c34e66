#include "PresenterOverlays.h"

#include "stage/ink/InkCanvas.h"
#include "stage/layers/Transaction.h"

namespace vx {

std::optional<WindowShape> WindowShape::measure(int, int, const uchar*, qsizetype) {
    return std::nullopt;
}

void OverlayWindow::orderAbove(std::uint32_t window) {
    level = kNormalLevel;
    above = window;
    visible = true;
}

void OverlayWindow::orderInFront() {
    level = kFrontLevel;
    above.reset();
    visible = true;
}

void GlowOverlay::update(std::optional<std::uint32_t> windowNumber, std::optional<WindowShape> newShape,
                         const QRectF& newRect) {
    rect = newRect;
    shape = std::move(newShape);
    window.frame = newRect;
    if (windowNumber)
        window.orderAbove(*windowNumber);
    else
        window.orderInFront();
}

InkOverlay::InkOverlay(std::shared_ptr<Clock> clock) : host(Layer::make()), clock_(std::move(clock)) {}

InkOverlay::~InkOverlay() = default;

const std::shared_ptr<InkCanvas>& InkOverlay::ink() {
    if (!ink_) {
        // The overlay's layer has y upwards; the canvas counts y from the top.
        Layer* h = host.get();
        ink_ = std::make_shared<InkCanvas>(
            host,
            [h](QPointF p) {
                return QPointF(p.x() * h->bounds().width(), (1 - p.y()) * h->bounds().height());
            },
            [h] { return std::max(3.0, 0.007 * h->bounds().height()); }, clock_);
    }
    return ink_;
}

void InkOverlay::update(const QRectF& rect, std::optional<std::uint32_t> windowNumber) {
    if (window.frame != rect) {
        window.frame = rect;
        withoutActions([&] { host->setFrame(QRectF(0, 0, rect.width(), rect.height())); });
        if (ink_) ink_->relayout();
    }
    if (windowNumber)
        window.orderAbove(*windowNumber);
    else
        window.orderInFront();
}

SpotlightOverlay::SpotlightOverlay()
    : dimHost(Layer::make()), dimOutside(ShapeLayer::make()), beamLayer(Layer::make()) {
    dimHost->setAllowsGroupOpacity(true);
    dimOutside->setFillColor(Qt::black);
    dimOutside->setFillRule(Qt::OddEvenFill);
    dimHost->addSublayer(dimOutside);
    dimHost->addSublayer(beamLayer);
}

} // namespace vx
