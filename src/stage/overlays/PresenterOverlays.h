#pragma once
#include "stage/layers/Layer.h"
#include "stage/layers/ShapeLayer.h"

#include <QRectF>
#include <cstdint>
#include <functional>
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

class OverlayView;
class GlowLayer;

// One presenter-only window as the stage model places it: shown or not, its frame (points, origin
// at the top left of the first display, as the window list and Qt both speak, so no flip) and how
// it is stacked. The model sets `frame` directly; the on-screen window takes it, with the content
// layer's tree, on the next order call. The window itself is made when first shown, and only in
// a widget application.
struct OverlayWindow {
    static constexpr int kNormalLevel = 0;
    static constexpr int kFrontLevel = 25; // in front of every ordinary window

    OverlayWindow();
    ~OverlayWindow();
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;

    // The window's number on screen, for stacking another window above it; 0 until the window
    // exists.
    std::uint32_t number = 0;
    bool visible = false;
    QRectF frame;
    int level = kNormalLevel;
    std::optional<std::uint32_t> above; // stacked directly above this window
    double backingScale = 2;
    // The layer the window shows, y up, sized to the frame.
    const Layer::Ptr content;
    // An overlay that only makes sense with transparency stays off screen without it.
    bool needsTranslucency = false;

    void orderOut();
    void orderAbove(std::uint32_t window);
    void orderInFront();
    // The on-screen window; null until first shown.
    OverlayView* view() const { return view_; }

private:
    void show();
    OverlayView* view_ = nullptr;
};

// The glow around what is on stage: a gradient outline with a pulsing glow.
class GlowOverlay {
public:
    GlowOverlay();
    OverlayWindow window;
    const Layer::Ptr gradient;
    const ShapeLayer::Ptr outline; // the gradient's mask, through `outlineHost`
    const std::shared_ptr<GlowLayer> glow;
    // The corner radius of the current outline; the first update always draws.
    double radius = -1;
    // What it was last asked to outline.
    QRectF rect;
    std::optional<WindowShape> shape;
    // With a window number the rectangle is that window's frame; without, a display's.
    void update(std::optional<std::uint32_t> windowNumber, std::optional<WindowShape> shape,
                const QRectF& rect);

    // The pulse: seconds on a steady clock, and whether the desktop asks for less motion (read
    // on every step, so a change applies at once).
    std::function<double()> now;
    std::function<bool()> reduceMotion;
    // Sets the glow as the pulse has it `seconds` into its cycle (still with less motion).
    void pulseAt(double seconds);

private:
    const Layer::Ptr outlineHost;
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
    // Dims all of `bounds` but the beam, which lies at `beam` (layer coordinates).
    void placeBeam(const QRectF& bounds, const QRectF& beam);
};

} // namespace vx
