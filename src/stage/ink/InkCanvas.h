#pragma once
#include "base/Coordinates.h"
#include "model/StageSettingsEnums.h"
#include "stage/layers/Layer.h"
#include "stage/layers/ShapeLayer.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

class Clock;

// The presenter's drawings: strokes in normalised coordinates (0..1, y downwards), one layer per
// stroke inside a host layer it does not own. A canvas may forward everything drawn on it to a
// mirror canvas (the stage's drawings shown on the presenter's screen as well).
class InkCanvas {
public:
    using DrawTool = StageSettingsTypes::DrawTool;
    // Where a point of the drawing lands in the host layer.
    using Place = std::function<LayerPoint(PicturePoint)>;
    using LineWidth = std::function<double()>;

    // Seconds a tidied stroke takes to settle into its neat shape, and a finished stroke to fade.
    static constexpr double kMorphSeconds = 0.18;
    static constexpr double kFadeSeconds = 0.6;
    // Pen moves shorter than this (normalised units) add no point.
    static constexpr double kMinPenStep = 0.0012;
    // A stroke that stays within max(kDotPoints, kDotOfHeight × host height) of its start is a click.
    static constexpr double kDotPoints = 8;
    static constexpr double kDotOfHeight = 0.02;
    static constexpr int kMorphSamples = 64;
    static constexpr double kEdgeAlpha = 0.35;

    struct Stroke {
        DrawTool tool;
        QList<QPointF> points;
        // None while freehand; set once the stroke has become a neat shape (true: closed outline).
        std::optional<bool> closed;
        Layer::Ptr layer;
        ShapeLayer::Ptr edge;
        ShapeLayer::Ptr line;
    };
    using StrokePtr = std::shared_ptr<Stroke>;

    // The end-of-stroke decision, shared with the mirror so both canvases agree.
    struct StrokeOutcome {
        bool keep = true;
        std::optional<QList<QPointF>> neatPoints;
        bool neatClosed = false;
        std::optional<QList<QPointF>> arrowPoints;
        bool arrowClosed = false;
    };

    InkCanvas(Layer::Ptr host, Place place, LineWidth lineWidth, std::shared_ptr<Clock> clock);
    ~InkCanvas();
    InkCanvas(const InkCanvas&) = delete;
    InkCanvas& operator=(const InkCanvas&) = delete;

    DrawTool tool() const { return tool_; }
    void setTool(DrawTool tool);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double fadeAfter() const { return fadeAfter_; }
    // Seconds after its end a finished stroke fades; 0 means never.
    void setFadeAfter(double seconds);
    bool tidiesShapes() const { return tidiesShapes_; }
    void setTidiesShapes(bool on) { tidiesShapes_ = on; }
    const std::shared_ptr<InkCanvas>& mirror() const { return mirror_; }
    void setMirror(std::shared_ptr<InkCanvas> mirror);
    // Called when the list of strokes turns empty or non-empty.
    void setOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }

    // With a point: begins or extends the active stroke. Without: ends it.
    void draw(std::optional<QPointF> point);
    // A whole stroke at once; the mirror receives nothing of it.
    void addStroke(DrawTool tool, const QList<QPointF>& points);
    void clear();
    // Draws every stroke again; for the owner after the host's size changed.
    void relayout();

    const std::vector<StrokePtr>& strokes() const { return strokes_; }
    const StrokePtr& active() const { return active_; }

private:
    void beginStroke(DrawTool tool, QPointF point);
    void extend(QPointF point);
    void renderStroke(Stroke& stroke) const;
    QPainterPath strokePath(const Stroke& stroke) const;
    QPainterPath polylinePath(const QList<QPointF>& points, bool close) const;
    QPainterPath morphPath(const QList<QPointF>& points) const;
    StrokeOutcome analyseStroke(const Stroke& stroke) const;
    void endStroke(std::optional<StrokeOutcome> outcome, bool toMirror = true);
    StrokePtr previousLine(const Stroke& stroke) const;
    void morphToNeat(Stroke& stroke, const QList<QPointF>& target, bool closed,
                     std::optional<QList<QPointF>> start = std::nullopt);
    void fadeStroke(const StrokePtr& stroke, bool animated);
    void scheduleFade(const StrokePtr& stroke);
    void setStrokes(std::vector<StrokePtr> strokes);
    void removeStroke(const StrokePtr& stroke);
    // Width over height of the drawing area, for tidying in height units.
    double aspect() const;
    // A stored point (fractions, y from the top) in the host layer.
    QPointF at(QPointF point) const { return place_(PicturePoint(point)).qt(); }

    Layer::Ptr host_;
    Place place_;
    LineWidth lineWidth_;
    std::shared_ptr<Clock> clock_;
    DrawTool tool_ = DrawTool::pen;
    QColor color_ = Qt::white;
    double fadeAfter_ = 5;
    bool tidiesShapes_ = false;
    std::shared_ptr<InkCanvas> mirror_;
    std::function<void()> onChange_;
    std::vector<StrokePtr> strokes_;
    StrokePtr active_;
    // Work scheduled on the clock holds this weakly, so it does nothing once the canvas is gone.
    std::shared_ptr<InkCanvas*> self_ = std::make_shared<InkCanvas*>(this);
};

} // namespace vx
