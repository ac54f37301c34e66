#include "stage/ink/InkCanvas.h"
#include "stage/ink/ShapeTidier.h"
#include "stage/ink/StrokeFixtures.h"

#include "base/Clock.h"
#include "stage/layers/Compositor.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::fixtures;
using Tool = InkCanvas::DrawTool;

namespace {

// A host layer on the stepped clock, composed into a picture for pixel probes. Drawing
// coordinates map onto the host with y downwards, as the stage view maps them.
struct Surface {
    Surface(std::shared_ptr<SteppedClock> clock, QSizeF size) : size(size) {
        host->setBounds({QPointF(), size});
        host->setClock(clock);
        canvas = std::make_shared<InkCanvas>(
            host,
            [this](PicturePoint n) {
                return layerPoint(n, LayerRect(0, 0, this->size.width(), this->size.height()));
            },
            [this] { return width; }, clock);
        canvas->setOnChange([this] { ++changes; });
    }

    void resize(QSizeF to) {
        size = to;
        host->setBounds({QPointF(), size});
    }
    QImage picture() { return compositor.compose(); }
    // The picture's pixel under a drawing-coordinate point.
    QColor at(QPointF n) {
        const QImage image = picture();
        return image.pixelColor(std::clamp(int(n.x() * image.width()), 0, image.width() - 1),
                                std::clamp(int(n.y() * image.height()), 0, image.height() - 1));
    }
    bool inked(QPointF n) { return at(n).alpha() > 0; }

    QSizeF size;
    double width = 4;
    int changes = 0;
    Layer::Ptr host = Layer::make();
    Compositor compositor{host};
    std::shared_ptr<InkCanvas> canvas;
};

class InkCanvasTest : public ::testing::Test {
protected:
    void drawThrough(InkCanvas& canvas, const QList<QPointF>& points) {
        for (const QPointF& p : points)
            canvas.draw(p);
        canvas.draw(std::nullopt);
    }
    void wait(double seconds) { clock->advanceInSteps(seconds, 1.0 / 60); }

    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    Surface stage{clock, {400, 300}};
    InkCanvas& canvas = *stage.canvas;
};

bool isRed(const QColor& c) {
    return c.alpha() > 200 && c.red() > 200 && c.green() < 80 && c.blue() < 80;
}
bool isDark(const QColor& c) {
    return c.alpha() > 40 && c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

QPointF elementAt(const QPainterPath& path, int i) {
    return {path.elementAt(i).x, path.elementAt(i).y};
}

} // namespace

TEST_F(InkCanvasTest, PenStrokeDrawsInColourOverADarkEdgeAndFadesAfterItsTime) {
    canvas.setColor(Qt::red);
    drawThrough(canvas, through({{0.2, 0.5}, {0.8, 0.5}}, 0.01));
    ASSERT_EQ(canvas.strokes().size(), 1u);
    EXPECT_FALSE(canvas.active());
    EXPECT_FALSE(canvas.strokes()[0]->closed);
    EXPECT_TRUE(isRed(stage.at({0.5, 0.5})));
    // The edge shows beside the line: 4 pt line, 6.4 pt edge.
    EXPECT_TRUE(isDark(stage.at({0.5, 0.5 + 2.6 / 300})));
    EXPECT_FALSE(stage.inked({0.5, 0.5 + 6.0 / 300}));
    EXPECT_EQ(stage.changes, 1);

    wait(4.9);
    EXPECT_EQ(stage.at({0.5, 0.5}).alpha(), 255);
    wait(0.4); // fading
    const int fading = stage.at({0.5, 0.5}).alpha();
    EXPECT_GT(fading, 10);
    EXPECT_LT(fading, 245);
    wait(0.5);
    EXPECT_FALSE(stage.inked({0.5, 0.5}));
    EXPECT_TRUE(canvas.strokes().empty());
    EXPECT_TRUE(stage.host->sublayers().empty());
    EXPECT_EQ(stage.changes, 2);
}

TEST_F(InkCanvasTest, AClickOrATinyWiggleLeavesNothing) {
    struct {
        const char* label;
        double hostHeight;
        QList<QPointF> points;
    } const cases[] = {
        {"press and release", 300, {{0.5, 0.5}}},
        {"wiggle under 8 points", 300, {{0.5, 0.5}, {0.5, 0.5 + 7.5 / 300}, {0.5 + 7.5 / 400, 0.5}}},
        {"wiggle under 2% of a tall host", 1000, {{0.5, 0.5}, {0.5, 0.5 + 19.0 / 1000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Surface s(clock, {400, c.hostHeight});
        for (const QPointF& p : c.points)
            s.canvas->draw(p);
        EXPECT_EQ(s.inked(c.points[0]), c.points.size() > 1);
        s.canvas->draw(std::nullopt);
        EXPECT_TRUE(s.canvas->strokes().empty());
        EXPECT_FALSE(s.inked(c.points[0]));
        EXPECT_EQ(s.changes, 2);
    }
    // Just past the limit stays.
    drawThrough(canvas, {{0.5, 0.5}, {0.5, 0.5 + 8.5 / 300}});
    EXPECT_EQ(canvas.strokes().size(), 1u);
}

TEST_F(InkCanvasTest, PenSkipsTinyMovesWhileArrowAndBoxFollowThePointer) {
    canvas.draw(QPointF(0.5, 0.5));
    canvas.draw(QPointF(0.5011, 0.5));
    EXPECT_EQ(canvas.active()->points.size(), 1);
    canvas.draw(QPointF(0.5013, 0.5));
    EXPECT_EQ(canvas.active()->points.size(), 2);
    canvas.draw(std::nullopt);

    for (Tool tool : {Tool::arrow, Tool::box}) {
        canvas.setTool(tool);
        canvas.draw(QPointF(0.2, 0.2));
        canvas.draw(QPointF(0.4, 0.3));
        canvas.draw(QPointF(0.4001, 0.3));
        EXPECT_EQ(canvas.active()->points, (QList<QPointF>{{0.2, 0.2}, {0.4001, 0.3}}));
        EXPECT_EQ(canvas.active()->tool, tool);
        canvas.draw(std::nullopt);
    }
}

TEST_F(InkCanvasTest, ArrowHeadIsSixTenthsOfAShortArrowAndFiveWidthsOfALongOne) {
    canvas.setTool(Tool::arrow);
    canvas.setColor(Qt::red);
    struct {
        double lengthPoints, head;
    } const cases[] = {{20, 12}, {100, 20}, {25.0 * 4 / 3, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lengthPoints);
        drawThrough(canvas, {{0.2, 0.5}, {0.2 + c.lengthPoints / 400, 0.5}});
        const QPainterPath path = canvas.strokes().back()->line->path();
        ASSERT_EQ(path.elementCount(), 6);
        const QPointF tip = elementAt(path, 1);
        for (int barb : {3, 5}) {
            EXPECT_NEAR(std::hypot(elementAt(path, barb).x() - tip.x(), elementAt(path, barb).y() - tip.y()),
                        c.head, 1e-9);
            EXPECT_LT(elementAt(path, barb).x(), tip.x());
        }
        canvas.clear();
    }
    // The barbs are drawn: a point halfway along the upper barb of a long arrow.
    drawThrough(canvas, {{0.2, 0.5}, {0.7, 0.5}});
    const double barbX = 0.7 - 10 * std::cos(std::numbers::pi / 6) / 400,
                 barbY = 0.5 - 10 * std::sin(std::numbers::pi / 6) / 300;
    EXPECT_TRUE(isRed(stage.at({barbX, barbY})));
}

TEST_F(InkCanvasTest, BoxIsARoundedOutlineBetweenTheCorners) {
    canvas.setTool(Tool::box);
    canvas.setColor(Qt::red);
    drawThrough(canvas, {{0.6, 0.7}, {0.4, 0.5}, {0.2, 0.2}}); // dragged up and to the left
    const QPainterPath path = canvas.strokes()[0]->line->path();
    EXPECT_EQ(path.boundingRect(), QRectF(80, 90, 160, 150));
    EXPECT_TRUE(isRed(stage.at({0.4, 0.2})));
    EXPECT_TRUE(isRed(stage.at({0.6, 0.45})));
    EXPECT_FALSE(stage.inked({0.4, 0.45}));
    int curves = 0; // rounded corners
    for (int i = 0; i < path.elementCount(); ++i)
        curves += path.elementAt(i).type == QPainterPath::CurveToElement;
    EXPECT_EQ(curves, 4);
}

TEST_F(InkCanvasTest, TidiedStrokeMorphsIntoItsNeatShape) {
    canvas.setTidiesShapes(true);
    canvas.setColor(Qt::red);
    // A rectangle whose top side bulges upwards.
    QList<QPointF> rough;
    for (double x = 0.2; x <= 0.8; x += 0.005)
        rough.append({x, 0.3 - 0.03 * std::sin(std::numbers::pi * (x - 0.2) / 0.6)});
    rough.append(through({{0.8, 0.3}, {0.8, 0.7}, {0.2, 0.7}, {0.2, 0.3}, {0.25, 0.3}}));
    for (const QPointF& p : rough)
        canvas.draw(p);
    const QPointF top(0.5, 0.3);
    EXPECT_FALSE(stage.inked(top));
    canvas.draw(std::nullopt);

    const auto& stroke = *canvas.strokes()[0];
    ASSERT_EQ(stroke.closed, true);
    ASSERT_EQ(stroke.points.size(), 4);
    for (ShapeLayer* s : {stroke.edge.get(), stroke.line.get()})
        EXPECT_TRUE(s->hasAnimation("tidy"));
    const auto shown = [&] {
        return std::get<QPainterPath>(stroke.line->presentedValue(LayerProperty::path));
    };
    const QPainterPath start = shown();
    EXPECT_EQ(start.elementCount(), InkCanvas::kMorphSamples);
    EXPECT_FALSE(stage.inked(top));

    wait(0.09);
    const QPainterPath halfway = shown();
    EXPECT_NE(halfway, start);
    wait(0.1);
    EXPECT_FALSE(stroke.line->hasAnimation("tidy"));
    EXPECT_EQ(shown(), stroke.line->path());
    const QRectF neat = shown().boundingRect();
    // Corners are found among the resampled points, so they may sit a few points inside.
    EXPECT_NEAR(neat.left(), 80, 6);
    EXPECT_NEAR(neat.right(), 320, 6);
    EXPECT_NEAR(neat.top(), 90, 6);
    EXPECT_NEAR(neat.bottom(), 210, 6);
    EXPECT_TRUE(isRed(stage.at(top)));
}

TEST_F(InkCanvasTest, TidyingWorksInTrueProportionsOfAWideHost) {
    canvas.setTidiesShapes(true);
    // Axes of 90 and 80 points on the 400 x 300 host make a circle of 85; in drawing coordinates
    // the same stroke would make a circle of its own, stretched on screen.
    QList<QPointF> drawn;
    for (const QPointF& p : arc({200, 150}, 90, 80, 0, 0, 370))
        drawn.append({p.x() / 400, p.y() / 300});
    drawThrough(canvas, drawn);
    const auto& stroke = *canvas.strokes()[0];
    ASSERT_EQ(stroke.points.size(), ShapeTidier::limits::kEllipsePoints);
    const QPainterPath path = stroke.line->path();
    const QPointF centre = path.boundingRect().center();
    for (int i = 0; i < path.elementCount(); i += 8)
        EXPECT_NEAR(std::hypot(path.elementAt(i).x - centre.x(), path.elementAt(i).y - centre.y()), 85, 1);
}

TEST_F(InkCanvasTest, TidyingOnAHostWithNoWidthGivesFinitePoints) {
    Surface flat(clock, {0, 300});
    flat.canvas->setTidiesShapes(true);
    drawThrough(*flat.canvas, through({{0.3, 0.2}, {0.5, 0.8}}));
    ASSERT_EQ(flat.canvas->strokes().size(), 1u);
    for (const QPointF& p : flat.canvas->strokes()[0]->points)
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
}

TEST_F(InkCanvasTest, AVAtTheEndOfATidiedLineBecomesItsArrowhead) {
    canvas.setTidiesShapes(true);
    const QList<QPointF> line = through({{0.2, 0.5}, {0.7, 0.5}}, 0.01);
    const QList<QPointF> vee = through(
        {QPointF(0.7, 0.5) + polar(150, 0.06), {0.7, 0.5}, QPointF(0.7, 0.5) + polar(-150, 0.06)}, 0.004);
    drawThrough(canvas, line);
    ASSERT_EQ(canvas.strokes()[0]->points.size(), 2);
    wait(1);
    drawThrough(canvas, vee);

    ASSERT_EQ(canvas.strokes().size(), 1u);
    const auto& arrow = *canvas.strokes()[0];
    EXPECT_EQ(arrow.points.size(), 5);
    EXPECT_EQ(arrow.closed, false);
    // The barbs grow out of the tip.
    const QPainterPath start = std::get<QPainterPath>(arrow.line->presentedValue(LayerProperty::path));
    ASSERT_EQ(start.elementCount(), 5);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(elementAt(start, i), elementAt(start, 1));
    // The arrow keeps the line's fade schedule: 5 s after the line ended.
    wait(4.1);
    EXPECT_LT(arrow.layer->opacity(), 1);
}

TEST_F(InkCanvasTest, AVAfterAnythingButAFreshTidiedLineIsAnOrdinaryStroke) {
    const QList<QPointF> line = through({{0.2, 0.5}, {0.7, 0.5}}, 0.01);
    const QList<QPointF> vee = through(
        {QPointF(0.7, 0.5) + polar(150, 0.06), {0.7, 0.5}, QPointF(0.7, 0.5) + polar(-150, 0.06)}, 0.004);
    struct {
        const char* label;
        std::function<void(InkCanvas&, SteppedClock&)> before;
    } const cases[] = {
        {"line already fading",
         [&](InkCanvas& c, SteppedClock& clk) {
             c.setFadeAfter(1);
             drawThrough(c, line);
             clk.advance(1.01);
         }},
        {"after an arrow",
         [&](InkCanvas& c, SteppedClock&) {
             drawThrough(c, line);
             drawThrough(c, vee);
         }},
        {"after a closed shape",
         [&](InkCanvas& c, SteppedClock&) {
             drawThrough(c, closedStroke(rectangle({0.5, 0.5}, 0.4, 0.3, 0)));
         }},
        {"after an untidied line",
         [&](InkCanvas& c, SteppedClock&) {
             c.setTidiesShapes(false);
             drawThrough(c, line);
             c.setTidiesShapes(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Surface s(clock, {400, 300});
        s.canvas->setTidiesShapes(true);
        c.before(*s.canvas, *clock);
        const std::size_t before = s.canvas->strokes().size();
        const QList<QPointF> earlier = s.canvas->strokes().back()->points;
        drawThrough(*s.canvas, vee);
        EXPECT_EQ(s.canvas->strokes().size(), before + 1);
        EXPECT_EQ(s.canvas->strokes()[before - 1]->points, earlier);
    }
}

TEST_F(InkCanvasTest, FadeAfterZeroKeepsStrokesAndAChangeAppliesToLaterStrokes) {
    canvas.setFadeAfter(0);
    drawThrough(canvas, {{0.1, 0.1}, {0.3, 0.1}});
    canvas.setFadeAfter(2);
    drawThrough(canvas, {{0.1, 0.5}, {0.3, 0.5}});
    wait(10);
    ASSERT_EQ(canvas.strokes().size(), 1u);
    EXPECT_EQ(canvas.strokes()[0]->points.first(), QPointF(0.1, 0.1));
    EXPECT_EQ(clock->pending(), 0u);
}

TEST_F(InkCanvasTest, ClearingLeavesPendingFadesNothingToDo) {
    drawThrough(canvas, {{0.1, 0.1}, {0.3, 0.1}});
    wait(1);
    canvas.clear();
    EXPECT_TRUE(canvas.strokes().empty());
    EXPECT_TRUE(stage.host->sublayers().empty());
    EXPECT_EQ(stage.changes, 2);
    wait(1);
    drawThrough(canvas, {{0.1, 0.5}, {0.3, 0.5}});
    wait(3.5); // the first stroke's timer fires now and finds nothing
    EXPECT_EQ(canvas.strokes().size(), 1u);
    EXPECT_EQ(canvas.strokes()[0]->layer->opacity(), 1);
    // Cleared in the middle of a fade.
    wait(1.8);
    canvas.clear();
    wait(1);
    EXPECT_TRUE(canvas.strokes().empty());
    EXPECT_EQ(stage.changes, 4);
}

TEST_F(InkCanvasTest, MirrorReceivesSettingsStrokesAndTheSameDecision) {
    Surface screen(clock, {800, 1000});
    canvas.setTool(Tool::pen);
    canvas.setColor(Qt::red);
    canvas.setFadeAfter(3);
    canvas.setTidiesShapes(true);
    drawThrough(canvas, {{0.1, 0.1}, {0.3, 0.1}});
    canvas.setMirror(screen.canvas);
    // Settings arrive; tidying stays the mirror's own; earlier strokes stay behind.
    EXPECT_EQ(screen.canvas->color(), QColor(Qt::red));
    EXPECT_EQ(screen.canvas->fadeAfter(), 3);
    EXPECT_FALSE(screen.canvas->tidiesShapes());
    EXPECT_TRUE(screen.canvas->strokes().empty());
    canvas.setTool(Tool::box);
    EXPECT_EQ(screen.canvas->tool(), Tool::box);
    canvas.setTool(Tool::pen);

    // A rough rectangle is tidied on both, though the mirror does not tidy by itself.
    drawThrough(canvas, wobble(closedStroke(rectangle({0.5, 0.5}, 0.4, 0.3, 0)), 0.001));
    ASSERT_EQ(screen.canvas->strokes().size(), 1u);
    EXPECT_EQ(screen.canvas->strokes()[0]->closed, true);
    EXPECT_EQ(screen.canvas->strokes()[0]->points, canvas.strokes().back()->points);
    wait(0.2);
    EXPECT_TRUE(isRed(screen.at({0.3, 0.5})));

    // A drag of 7 points here is a click, though on the taller mirror it would be 23.
    drawThrough(canvas, {{0.8, 0.8}, {0.8, 0.8 + 7.0 / 300}});
    EXPECT_EQ(screen.canvas->strokes().size(), 1u);

    // Off: the mirror is emptied; on again: it starts empty.
    canvas.setMirror(nullptr);
    EXPECT_TRUE(screen.canvas->strokes().empty());
    EXPECT_FALSE(screen.inked({0.3, 0.5}));
    canvas.setMirror(screen.canvas);
    EXPECT_TRUE(screen.canvas->strokes().empty());
    drawThrough(canvas, {{0.1, 0.9}, {0.3, 0.9}});
    EXPECT_EQ(screen.canvas->strokes().size(), 1u);

    // Both fade on their own schedule.
    wait(3.7);
    EXPECT_TRUE(screen.canvas->strokes().empty());
    EXPECT_TRUE(canvas.strokes().empty());
}

TEST_F(InkCanvasTest, RelayoutRedrawsAtTheNewSizeAndWidth) {
    canvas.setColor(Qt::red);
    canvas.setFadeAfter(0);
    drawThrough(canvas, {{0.2, 0.5}, {0.8, 0.5}});
    stage.resize({800, 600});
    stage.width = 10;
    canvas.relayout();
    const auto& stroke = *canvas.strokes()[0];
    EXPECT_EQ(stroke.line->lineWidth(), 10);
    EXPECT_EQ(stroke.edge->lineWidth(), 16);
    EXPECT_EQ(stroke.layer->frame(), QRectF(0, 0, 800, 600));
    EXPECT_EQ(stage.picture().size(), QSize(800, 600));
    EXPECT_TRUE(isRed(stage.at({0.5, 0.5 + 4.0 / 600})));
    EXPECT_TRUE(isDark(stage.at({0.5, 0.5 + 7.0 / 600})));
}

TEST_F(InkCanvasTest, StrokesLandWherePlacePutsThemInAHostWithItsOriginInTheMiddle) {
    auto root = Layer::make();
    root->setBounds({0, 0, 400, 300});
    root->setClock(clock);
    auto host = Layer::make();
    host->setBounds({-200, -150, 400, 300});
    host->setFrame({0, 0, 400, 300});
    root->addSublayer(host);
    InkCanvas centred(
        host, [](PicturePoint n) { return layerPoint(n, LayerRect(-200, -150, 400, 300)); },
        [] { return 4.0; }, clock);
    centred.setColor(Qt::red);
    drawThrough(centred, {{0.1, 0.2}, {0.4, 0.2}});
    Compositor compositor(root);
    const QImage picture = compositor.compose();
    EXPECT_TRUE(isRed(picture.pixelColor(100, 60)));
    EXPECT_EQ(picture.pixelColor(100, 90).alpha(), 0);
}

TEST_F(InkCanvasTest, AddStrokeDrawsAWholeStrokeOnThisCanvasOnly) {
    Surface screen(clock, {400, 300});
    canvas.setMirror(screen.canvas);
    canvas.addStroke(Tool::pen, {});
    EXPECT_TRUE(canvas.strokes().empty());
    EXPECT_EQ(stage.changes, 0);

    // Every point is taken, even steps a pointer would not add.
    const QList<QPointF> points{{0.2, 0.2}, {0.2005, 0.2}, {0.5, 0.4}, {0.6, 0.6}};
    canvas.addStroke(Tool::pen, points);
    ASSERT_EQ(canvas.strokes().size(), 1u);
    EXPECT_EQ(canvas.strokes()[0]->points, points);
    EXPECT_FALSE(canvas.active());
    EXPECT_TRUE(screen.canvas->strokes().empty());

    canvas.addStroke(Tool::arrow, {{0.5, 0.5}}); // a click
    EXPECT_EQ(canvas.strokes().size(), 1u);
}

TEST_F(InkCanvasTest, UnrecognisedPenStrokeStaysAsASmoothedCurve) {
    canvas.setTidiesShapes(true);
    drawThrough(canvas, through({{0.2, 0.2}, {0.5, 0.6}, {0.3, 0.7}, {0.6, 0.25}, {0.25, 0.45}, {0.7, 0.5}}));
    const auto& stroke = *canvas.strokes()[0];
    EXPECT_FALSE(stroke.closed);
    EXPECT_FALSE(stroke.line->hasAnimation("tidy"));
    const QPainterPath path = stroke.line->path();
    EXPECT_EQ(path.elementAt(1).type, QPainterPath::CurveToElement);
    wait(5.7);
    EXPECT_TRUE(canvas.strokes().empty());
}
