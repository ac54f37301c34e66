#pragma once
#include "stage/layers/Layer.h"
#include "stage/layers/ShapeLayer.h"

#include <QRectF>
#include <cstdint>
#include <memory>
#include <optional>

namespace vx {

class Clock;
class InkCanvas;

// The measured outline of a captured window: the transparent margin on each side and the corner
// radius of the visible content.
struct WindowShape {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double radius = 0;
    bool operator==(const WindowShape&) const = default;

    // Measures 32-bit BGRA pixels; none when no outline can be measured. This version has no
    // outline measurement, so there is never a shape and overlays hug the whole frame.
    static std::optional<WindowShape> measure(int width, int height, const uchar* bits,
                                              qsizetype bytesPerRow);
};

// One presenter-only window as the stage model places it: shown or not, its frame (points, origin
// at the top left of the first display, as the window list and Qt both speak, so no flip) and how
// it is stacked. The on-screen windows are not built in this version: the model decides where each
// one goes, and nothing is drawn on the presenter's screen.
struct OverlayWindow {
    static constexpr int kNormalLevel = 0;
    static constexpr int kFrontLevel = 25; // in front of every ordinary window

    // The window's number on screen, for stacking another window above it; 0 until the overlay
    // windows exist.
    std::uint32_t number = 0;
    bool visible = false;
    QRectF frame;
    int level = kNormalLevel;
    std::optional<std::uint32_t> above; // stacked directly above this window
    double backingScale = 2;

    void orderOut() { visible = false; }
    void orderAbove(std::uint32_t window);
    void orderInFront();
};

// The glow around what is on stage.
class GlowOverlay {
public:
    OverlayWindow window;
    // What it was last asked to outline.
    QRectF rect;
    std::optional<WindowShape> shape;
    // With a window number the rectangle is that window's frame; without, a display's.
    void update(std::optional<std::uint32_t> windowNumber, std::optional<WindowShape> shape,
                const QRectF& rect);
};

// The stage's drawings repeated over the shared window or display.
class InkOverlay {
public:
    explicit InkOverlay(std::shared_ptr<Clock> clock);
    ~InkOverlay();
    OverlayWindow window;
    const Layer::Ptr host;
    // The canvas the stage's canvas mirrors into, made on first use.
    const std::shared_ptr<InkCanvas>& ink();
    void update(const QRectF& rect, std::optional<std::uint32_t> windowNumber);

private:
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<InkCanvas> ink_;
};

// The presenter's own spotlight; the stage model sets its frame, layers and stacking.
class SpotlightOverlay {
public:
    SpotlightOverlay();
    OverlayWindow window;
    const Layer::Ptr dimHost;
    const ShapeLayer::Ptr dimOutside;
    const Layer::Ptr beamLayer;
    double beamRadius = 0;
};

} // namespace vx
