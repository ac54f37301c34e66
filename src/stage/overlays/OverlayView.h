#pragma once
#include <map>
#include "base/Clock.h"
#include "stage/layers/Compositor.h"
#include "stage/layers/Layer.h"
#include "stage/layers/ShapeLayer.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace vx {

// A line along a rounded rectangle with a soft glow around it, as a shadow of the line without
// offset would look. The glow is blurred once for a corner and stretched along the sides, so a
// pulsing glow around a whole display costs a small blur per step instead of a full-size one.
class GlowLayer : public ShapeLayer {
public:
    using Ptr = std::shared_ptr<GlowLayer>;
    static Ptr make();

    // The rectangle the middle of the line follows, and its corner radius; sets the path.
    void setOutline(const QRectF& rect, double radius);
    // The glow: colour, radius (as a shadow radius) and opacity.
    void setHalo(const QColor& color, double radius, double opacity);
    // Draws the line once more over its stroke colour, in a gradient from `from` at the bounds'
    // top left to `to` at their bottom right; no gradient while either is transparent.
    void setLineGradient(const QColor& from, const QColor& to);
    QColor haloColor() const { return haloColor_; }
    double haloRadius() const { return haloRadius_; }
    double haloOpacity() const { return haloOpacity_; }

protected:
    GlowLayer() = default;
    void drawContent(QPainter& painter, const LayerValues& values) const override;

private:
    QRectF rect_;
    double corner_ = 0;
    QColor haloColor_ = Qt::transparent;
    double haloRadius_ = 0;
    double haloOpacity_ = 0;
    QColor lineFrom_ = Qt::transparent;
    QColor lineTo_ = Qt::transparent;
    // The blurred corners, one per glow radius a pulse passes through (radii in quarter points),
    // each blurred once while the shape, line, scale and colour stay.
    struct Tiles {
        std::map<int, QImage> byRadius;
        double corner = -1, width = -1, scale = 0;
        QRgb color = 0;
    };
    mutable Tiles tiles_;
};

// The on-screen window of one overlay: a frameless top-level that the window manager does not
// manage, that takes no input and no focus, and that shows its layer tree with transparency. While
// shown it steps on `clock`, the clock its layers animate on.
// Without a compositing manager the X server ignores alpha, so the window is cut to the shape of
// what is drawn at least half opaque, and shows that part opaque.
class OverlayView : public QWidget {
public:
    OverlayView(Layer::Ptr root, std::shared_ptr<Clock> clock);
    ~OverlayView() override;

    const Layer::Ptr& root() const { return root_; }
    // Takes the frame (logical pixels, top-left origin) and sizes the layer tree to it.
    void place(const QRectF& frame);
    // Whether the picture is shown with transparency; false cuts the window to a shape.
    void setTranslucent(bool on);
    bool translucent() const { return translucent_; }
    // Asks for a paint when the layers changed; the model calls this on each placement, so the
    // window follows at the model's rate rather than at the animation steps.
    void refreshIfChanged();
    // Runs on each animation step while the window is shown, before the picture is checked.
    std::function<void()> onStep;
    // Seconds between steps (1/30 unless set).
    void setStepInterval(double seconds);
    // Shows look `key`, one of a few that keep coming back (a pulse's steps). The first time,
    // `apply` sets the layers to it and the picture is composed and kept with its cut shape;
    // afterwards the kept picture shows as it is. Kept looks are forgotten when anything else
    // changes: the frame, translucency or the layers.
    void showLook(int key, const std::function<void()>& apply);
    // A rectangle (window coordinates) every look leaves clear: kept pictures leave it out.
    void setClearMiddle(const QRect& rect);
    std::size_t keptLooks() const { return looks_.size(); }
    // The bytes of pixels the kept looks hold.
    std::size_t keptBytes() const;
    // The picture as the window shows it, at its device pixel ratio.
    QImage picture();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    struct Look {
        std::vector<std::pair<QRect, QImage>> pieces; // device pixels
        QRegion shape;                                // empty while translucent
    };
    void step();
    // A new picture when the layers or the window changed.
    void compose();
    void paintPicture(QPainter& p) const;
    void refresh();
    void keepLook();
    void showKept(std::shared_ptr<const Look> look);

    Layer::Ptr root_;
    Compositor compositor_;
    QImage picture_;
    Timer timer_;
    double stepInterval_ = 1.0 / 30;
    bool translucent_ = true;
    bool stale_ = true;
    std::map<int, std::shared_ptr<const Look>> looks_;
    std::shared_ptr<const Look> kept_; // shown instead of the last picture
    std::optional<int> layersLook_;    // the look the layers are set to
    std::optional<int> shownLook_;
    std::uint64_t looksVersion_ = 0; // the tree version the kept looks belong to
    QRect clearMiddle_;
};

} // namespace vx
