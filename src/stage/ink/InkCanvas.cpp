#include "stage/ink/InkCanvas.h"

#include "base/Clock.h"
#include "stage/ink/ShapeTidier.h"
#include "stage/layers/Transaction.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx {

namespace {

constexpr double kArrowHeadOfLength = 0.6;
constexpr double kArrowHeadOfWidth = 5;
constexpr double kArrowBarbDeg = 150;
constexpr double kEdgeMinExtra = 2;
constexpr double kEdgeExtraOfWidth = 0.6;
const QString kMorphKey = QStringLiteral("tidy");

double distance(QPointF a, QPointF b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

QList<QPointF> scaledX(QList<QPointF> points, double factor) {
    for (QPointF& p : points)
        p.setX(p.x() * factor);
    return points;
}

void onMainThread() {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

InkCanvas::InkCanvas(Layer::Ptr host, Place place, LineWidth lineWidth, std::shared_ptr<Clock> clock)
    : host_(std::move(host)), place_(std::move(place)), lineWidth_(std::move(lineWidth)),
      clock_(std::move(clock)) {}

InkCanvas::~InkCanvas() {
    // The host outlives us; take our layers with us.
    withoutActions([&] {
        for (const StrokePtr& s : strokes_)
            s->layer->removeFromSuperlayer();
    });
}

void InkCanvas::setTool(DrawTool tool) {
    tool_ = tool;
    if (mirror_) mirror_->setTool(tool);
}

void InkCanvas::setColor(const QColor& color) {
    color_ = color;
    if (mirror_) mirror_->setColor(color);
}

void InkCanvas::setFadeAfter(double seconds) {
    fadeAfter_ = seconds;
    if (mirror_) mirror_->setFadeAfter(seconds);
}

void InkCanvas::setMirror(std::shared_ptr<InkCanvas> mirror) {
    Q_ASSERT(mirror.get() != this);
    if (mirror_) mirror_->clear();
    mirror_ = std::move(mirror);
    if (mirror_) {
        mirror_->setTool(tool_);
        mirror_->setColor(color_);
        mirror_->setFadeAfter(fadeAfter_);
    }
}

void InkCanvas::draw(std::optional<QPointF> point) {
    if (!point) {
        endStroke(std::nullopt);
        return;
    }
    if (mirror_) mirror_->draw(point);
    if (!active_)
        beginStroke(tool_, *point);
    else
        extend(*point);
}

void InkCanvas::addStroke(DrawTool tool, const QList<QPointF>& points) {
    if (points.isEmpty()) return;
    // A stroke in progress is finished first, so it is not left active and never fading.
    if (active_) endStroke(std::nullopt);
    beginStroke(tool, points.first());
    active_->points = points;
    renderStroke(*active_);
    endStroke(std::nullopt, false);
}

void InkCanvas::clear() {
    active_.reset();
    withoutActions([&] {
        for (const StrokePtr& s : strokes_)
            s->layer->removeFromSuperlayer();
    });
    setStrokes({});
    if (mirror_) mirror_->clear();
}

void InkCanvas::relayout() {
    withoutActions([&] {
        for (const StrokePtr& s : strokes_)
            renderStroke(*s);
    });
}

void InkCanvas::beginStroke(DrawTool tool, QPointF point) {
    auto stroke = std::make_shared<Stroke>(
        Stroke{tool, {point}, std::nullopt, Layer::make(), ShapeLayer::make(), ShapeLayer::make()});
    const auto style = [](ShapeLayer& s, const QColor& c) {
        s.setFillColor(Qt::transparent);
        s.setStrokeColor(c);
        s.setLineCap(Qt::RoundCap);
        s.setLineJoin(Qt::RoundJoin);
    };
    QColor edgeColour(Qt::black);
    edgeColour.setAlphaF(float(kEdgeAlpha));
    style(*stroke->edge, edgeColour);
    style(*stroke->line, color_);
    stroke->layer->addSublayer(stroke->edge);
    stroke->layer->addSublayer(stroke->line);
    withoutActions([&] { host_->addSublayer(stroke->layer); });

    std::vector<StrokePtr> next = strokes_;
    next.push_back(stroke);
    setStrokes(std::move(next));
    active_ = stroke;
    renderStroke(*stroke);
}

void InkCanvas::extend(QPointF point) {
    Stroke& s = *active_;
    if (s.tool == DrawTool::pen) {
        if (!(distance(s.points.last(), point) > kMinPenStep)) return;
        s.points.append(point);
    } else {
        s.points = {s.points.first(), point};
    }
    renderStroke(s);
}

QPainterPath InkCanvas::polylinePath(const QList<QPointF>& points, bool close) const {
    QPainterPath path;
    if (points.isEmpty()) return path;
    path.moveTo(at(points.first()));
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(at(points[i]));
    if (close) path.closeSubpath();
    return path;
}

QPainterPath InkCanvas::morphPath(const QList<QPointF>& points) const {
    // One element per point, repeats included (lineTo drops a repeat), so that the two ends of a
    // morph match element for element and interpolate.
    QPainterPath path;
    for (qsizetype i = 0; i < points.size(); ++i)
        i == 0 ? path.moveTo(double(i), 0) : path.lineTo(double(i), 0);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF p = at(points[i]);
        path.setElementPositionAt(int(i), p.x(), p.y());
    }
    return path;
}

QPainterPath InkCanvas::strokePath(const Stroke& s) const {
    if (s.closed) return polylinePath(s.points, *s.closed);
    QPainterPath path;
    if (s.points.size() < 2) return path;
    QList<QPointF> p;
    p.reserve(s.points.size());
    for (const QPointF& n : s.points)
        p.append(at(n));
    const QPointF a = p.first(), b = p.last();
    const double w = lineWidth_();

    switch (s.tool) {
    case DrawTool::pen:
        path.moveTo(a);
        for (qsizetype i = 1; i + 1 < p.size(); ++i)
            path.quadTo(p[i], (p[i] + p[i + 1]) / 2);
        path.lineTo(b);
        break;
    case DrawTool::arrow: {
        path.moveTo(a);
        path.lineTo(b);
        const double head = std::min(kArrowHeadOfLength * distance(a, b), kArrowHeadOfWidth * w);
        const double along = std::atan2(b.y() - a.y(), b.x() - a.x());
        for (double turn : {kArrowBarbDeg, -kArrowBarbDeg}) {
            const double angle = along + turn * std::numbers::pi / 180;
            path.moveTo(b);
            path.lineTo(b + head * QPointF(std::cos(angle), std::sin(angle)));
        }
        break;
    }
    case DrawTool::box: {
        const QRectF box = QRectF(a, b).normalized();
        const double radius = std::min({box.width() / 2, box.height() / 2, w});
        path.addRoundedRect(box, radius, radius);
        break;
    }
    }
    return path;
}

void InkCanvas::renderStroke(Stroke& s) const {
    const double w = lineWidth_();
    const QPainterPath path = strokePath(s);
    withoutActions([&] {
        // Each layer covers the host and shares its coordinates, so paths in host coordinates
        // land where `place` put them whatever the host's bounds origin.
        const QRectF frame = host_->bounds();
        for (Layer* l :
             {s.layer.get(), static_cast<Layer*>(s.edge.get()), static_cast<Layer*>(s.line.get())}) {
            l->setBounds(frame);
            l->setFrame(frame);
        }
        s.edge->setLineWidth(w + std::max(kEdgeMinExtra, kEdgeExtraOfWidth * w));
        s.line->setLineWidth(w);
        s.edge->setPath(path);
        s.line->setPath(path);
    });
}

double InkCanvas::aspect() const {
    const QPointF origin = at({0, 0});
    const double height = distance(origin, at({0, 1})), width = distance(origin, at({1, 0}));
    // A host with no width yet would turn every returned x into a division by zero.
    return height == 0 || width == 0 ? 1.0 : width / height;
}

InkCanvas::StrokePtr InkCanvas::previousLine(const Stroke& stroke) const {
    for (auto it = strokes_.rbegin(); it != strokes_.rend(); ++it) {
        if (it->get() == &stroke) continue;
        const Stroke& s = **it;
        // A tidied straight line that has not started fading.
        if (s.tool == DrawTool::pen && s.closed == false && s.points.size() == 2 && s.layer->opacity() > 0)
            return *it;
        return nullptr;
    }
    return nullptr;
}

InkCanvas::StrokeOutcome InkCanvas::analyseStroke(const Stroke& stroke) const {
    const QPointF start = at(stroke.points.first());
    double reach = 0;
    for (const QPointF& p : stroke.points)
        reach = std::max(reach, distance(start, at(p)));
    if (reach < std::max(kDotPoints, kDotOfHeight * host_->bounds().height())) return {.keep = false};

    if (!tidiesShapes_ || stroke.tool != DrawTool::pen) return {};

    const double a = aspect();
    const QList<QPointF> points = scaledX(stroke.points, a);
    if (const StrokePtr line = previousLine(stroke))
        if (const auto vee = ShapeTidier::findVee(points))
            if (const auto arrow =
                    ShapeTidier::arrowFromLine(scaledX(line->points, a), false, vee->armEnds, vee->apex))
                return {.keep = false,
                        .arrowPoints = scaledX(arrow->points, 1 / a),
                        .arrowClosed = arrow->closed};

    StrokeOutcome outcome;
    if (const auto neat = ShapeTidier::tidy(points)) {
        outcome.neatPoints = scaledX(neat->points, 1 / a);
        outcome.neatClosed = neat->closed;
    }
    return outcome;
}

void InkCanvas::endStroke(std::optional<StrokeOutcome> given, bool toMirror) {
    if (!active_) return;
    const StrokePtr stroke = std::move(active_);
    active_.reset();
    const StrokeOutcome outcome = given ? *given : analyseStroke(*stroke);
    if (toMirror && mirror_) mirror_->endStroke(outcome);

    if (outcome.arrowPoints)
        if (const StrokePtr line = previousLine(*stroke)) {
            const QList<QPointF>& arrow = *outcome.arrowPoints;
            // The barbs grow out of the tip.
            morphToNeat(*line, arrow, outcome.arrowClosed,
                        QList<QPointF>{arrow[0], arrow[1], arrow[1], arrow[1], arrow[1]});
        }

    if (outcome.keep) {
        if (outcome.neatPoints) morphToNeat(*stroke, *outcome.neatPoints, outcome.neatClosed);
        scheduleFade(stroke);
    } else {
        fadeStroke(stroke, false);
    }
}

void InkCanvas::scheduleFade(const StrokePtr& stroke) {
    if (!(fadeAfter_ > 0)) return;
    clock_->schedule(fadeAfter_, [weak = std::weak_ptr<InkCanvas*>(self_), stroke] {
        if (const auto self = weak.lock()) (*self)->fadeStroke(stroke, true);
    });
}

void InkCanvas::morphToNeat(Stroke& stroke, const QList<QPointF>& target, bool closed,
                            std::optional<QList<QPointF>> given) {
    const QList<QPointF> start = given ? *given : ShapeTidier::resample(stroke.points, kMorphSamples);
    QList<QPointF> end;
    if (given) {
        end = target;
    } else if (!closed) {
        end = ShapeTidier::resample(target, kMorphSamples);
    } else {
        // Run the outline the way the pen went and begin it where the pen began, so the morph
        // moves each part of the stroke to the nearest part of the shape instead of spinning it.
        QList<QPointF> outline = target;
        if ((ShapeTidier::signedArea(outline) < 0) != (ShapeTidier::signedArea(start) < 0))
            std::reverse(outline.begin(), outline.end());
        outline.append(outline.first());
        outline = ShapeTidier::resample(outline, kMorphSamples);
        outline.removeLast();
        qsizetype nearest = 0;
        for (qsizetype i = 1; i < outline.size(); ++i)
            if (distance(outline[i], start.first()) < distance(outline[nearest], start.first())) nearest = i;
        std::rotate(outline.begin(), outline.begin() + nearest, outline.end());
        outline.append(outline.first());
        end = outline;
    }

    stroke.points = target;
    stroke.closed = closed;
    renderStroke(stroke);

    const QPainterPath from = morphPath(start), to = morphPath(end);
    for (ShapeLayer* s : {stroke.edge.get(), stroke.line.get()})
        s->addAnimation(
            Animation::basic(QStringLiteral("path"), from, to, kMorphSeconds, TimingCurve::easeOut()),
            kMorphKey);
}

void InkCanvas::fadeStroke(const StrokePtr& stroke, bool animated) {
    if (std::find(strokes_.begin(), strokes_.end(), stroke) == strokes_.end())
        return; // cleared before its time came
    if (!animated) {
        withoutActions([&] { stroke->layer->removeFromSuperlayer(); });
        removeStroke(stroke);
        return;
    }
    animateChanges(
        kFadeSeconds, TimingCurve::standard(), [&] { stroke->layer->setOpacity(0); },
        [weak = std::weak_ptr<InkCanvas*>(self_), stroke] {
            onMainThread();
            stroke->layer->removeFromSuperlayer();
            if (const auto self = weak.lock()) (*self)->removeStroke(stroke);
        });
}

void InkCanvas::removeStroke(const StrokePtr& stroke) {
    std::vector<StrokePtr> next = strokes_;
    std::erase(next, stroke);
    setStrokes(std::move(next));
}

void InkCanvas::setStrokes(std::vector<StrokePtr> strokes) {
    const bool wasEmpty = strokes_.empty();
    strokes_ = std::move(strokes);
    if (wasEmpty != strokes_.empty() && onChange_) onChange_();
}

} // namespace vx
