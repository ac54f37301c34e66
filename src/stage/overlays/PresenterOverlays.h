#pragma once
#include "base/Coordinates.h"
#include "platform/Platform.h"
#include "stage/layers/Layer.h"
#include "stage/layers/ShapeLayer.h"
#include "stage/overlays/WindowShape.h"

#include <QRectF>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class InkCanvas;

class OverlayView;
class GlowLayer;

// One presenter-only window as the stage model places it: shown or not, its frame (screen points,
// as the window list and Qt both speak) and how it is stacked. The model sets `frame` directly; the
// on-screen window takes it, with the content layer's tree, on the next order call. The window
// itself is made when first shown, and only in a widget application; it steps its animations on
// the platform's clock and asks the platform's overlay support how to show and stack itself.
struct OverlayWindow {
    static constexpr int kNormalLevel = 0;
    static constexpr int kFrontLevel = 25; // in front of every ordinary window

    explicit OverlayWindow(const Platform& platform);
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
    std::shared_ptr<const OverlaySupport> support_;
    std::shared_ptr<Clock> clock_;
    OverlayView* view_ = nullptr;
};

// The glow around what is on stage: a gradient outline with a pulse on the platform's clock, still
// while the desktop asks for less motion (read on every step, so a change applies at once).
class GlowOverlay {
public:
    explicit GlowOverlay(const Platform& platform);
    OverlayWindow window;
    const std::shared_ptr<GlowLayer> glow; // the halo and the gradient line
    // The corner radius of the current outline; the first update always draws.
    double radius = -1;
    // What it was last asked to outline.
    ScreenRect rect;
    std::optional<WindowShape> shape;
    // With a window number the rectangle is that window's frame; without, a display's.
    void update(std::optional<std::uint32_t> windowNumber, std::optional<WindowShape> shape,
                const ScreenRect& rect);

    // Sets the glow as the pulse has it `seconds` into its cycle (still with less motion).
    void pulseAt(double seconds);

private:
    // Distinct steps from the faint glow to the full one.
    int pulseLevels() const;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<ReduceMotion> reduceMotion_;
};

// The stage's drawings repeated over the shared window or display.
class InkOverlay {
public:
    explicit InkOverlay(const Platform& platform);
    ~InkOverlay();
    OverlayWindow window;
    const Layer::Ptr host;
    // The canvas the stage's canvas mirrors into, made on first use.
    const std::shared_ptr<InkCanvas>& ink();
    void update(const ScreenRect& rect, std::optional<std::uint32_t> windowNumber);

private:
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<InkCanvas> ink_;
};

// The presenter's own spotlight; the stage model sets its frame, layers and stacking.
class SpotlightOverlay {
public:
    explicit SpotlightOverlay(const Platform& platform);
    OverlayWindow window;
    const Layer::Ptr dimHost;
    const ShapeLayer::Ptr dimOutside;
    const Layer::Ptr beamLayer;
    double beamRadius = 0;
    // Dims all of `bounds` but the beam, which lies at `beam` (layer coordinates).
    void placeBeam(const QRectF& bounds, const QRectF& beam);
};

} // namespace vx
