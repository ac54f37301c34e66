#include "stage/layers/Compositor.h"
#include "stage/layers/LayerPainting.h"
#include "stage/layers/ShapeLayer.h"
#include "stage/layers/TextLayer.h"
#include "stage/layers/Transaction.h"
#include "base/Clock.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <random>
#include <set>

namespace vx {
namespace {

// A 200 x 100 point tree composed at one pixel per point, black root.
struct Scene {
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    Layer::Ptr root = Layer::make();
    Compositor compositor{root};
    Scene() {
        root->setClock(clock);
        root->setFrame(QRectF(0, 0, 200, 100));
        root->setBackgroundColor(Qt::black);
        root->setMasksToBounds(true);
    }
    Layer::Ptr add(QRectF frame, QColor colour) {
        auto l = Layer::make();
        l->setFrame(frame);
        l->setBackgroundColor(colour);
        root->addSublayer(l);
        return l;
    }
    // The pixel at layer point (x, y), y up.
    QColor at(double x, double y) {
        const QImage img = compositor.frame();
        return img.pixelColor(int(x), int(img.height() - 1 - y));
    }
};

bool near(QColor a, QColor b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QImage quadrants() { // red top-left, green top-right, blue bottom-left, white bottom-right
    QImage img(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixelColor(x, y,
                              y < 10 ? (x < 20 ? Qt::red : Qt::green) : (x < 20 ? Qt::blue : Qt::white));
    return img;
}

TEST(Compositor, OriginIsBottomLeftAndPicturesStayUpright) {
    Scene s;
    s.add(QRectF(0, 0, 20, 10), Qt::red);
    auto pic = Layer::make();
    pic->setFrame(QRectF(100, 0, 100, 100));
    pic->setContents(quadrants());
    pic->setContentsGravity(ContentsGravity::resizeAspect); // 100 x 50, centred vertically
    s.root->addSublayer(pic);
    EXPECT_TRUE(near(s.at(5, 5), Qt::red));
    EXPECT_TRUE(near(s.at(5, 95), Qt::black));
    EXPECT_TRUE(near(s.at(120, 70), Qt::red));   // top-left of the picture
    EXPECT_TRUE(near(s.at(180, 30), Qt::white)); // bottom-right
    EXPECT_TRUE(near(s.at(150, 90), Qt::black)); // above the fitted picture
    pic->setContentsGravity(ContentsGravity::resizeAspectFill);
    EXPECT_TRUE(near(s.at(110, 95), Qt::red));
}

TEST(Compositor, ComposesOnlyWhenSomethingChangedAndNeverRewritesAHandedOutPicture) {
    Scene s;
    auto box = s.add(QRectF(0, 0, 50, 50), Qt::red);
    const QImage first = s.compositor.frame();
    EXPECT_FALSE(s.compositor.needsFrame());
    s.compositor.frame();
    EXPECT_EQ(s.compositor.composedCount(), 1);
    box->setBackgroundColor(Qt::green);
    EXPECT_TRUE(s.compositor.needsFrame());
    const QImage second = s.compositor.frame();
    EXPECT_TRUE(near(first.pixelColor(10, 90), Qt::red)); // the held picture is untouched
    EXPECT_TRUE(near(second.pixelColor(10, 90), Qt::green));
    box->addAnimation(Animation::basic(LayerProperty::opacity, 1.0, 0.0, 1.0), "fade");
    s.compositor.frame();
    s.clock->advance(0.5);
    EXPECT_TRUE(s.compositor.needsFrame());
    s.compositor.frame();
    s.clock->advance(0.6); // ended after the last picture: one more to show the end
    EXPECT_TRUE(s.compositor.needsFrame());
    s.compositor.frame();
    s.clock->advance(1);
    EXPECT_FALSE(s.compositor.needsFrame());
}

TEST(Compositor, AReaderHoldingEachPictureUntilTheNextNeitherSeesItRewrittenNorCostsANewOne) {
    // Like the preview: each picture is read while the next is composed, then let go.
    Scene s;
    auto box = s.add(QRectF(0, 0, 50, 50), Qt::red);
    QImage held = s.compositor.frame();
    std::set<const uchar*> memory{held.constBits()};
    const QColor colours[] = {Qt::green, Qt::blue, Qt::white, Qt::yellow, Qt::cyan};
    QColor shown = Qt::red;
    for (const QColor colour : colours) {
        box->setBackgroundColor(colour);
        const QImage next = s.compositor.frame();
        EXPECT_TRUE(near(held.pixelColor(10, 90), shown)); // the held picture is untouched
        EXPECT_TRUE(near(next.pixelColor(10, 90), colour));
        memory.insert(next.constBits());
        held = next; // the older one is let go
        shown = colour;
    }
    // Two pictures take turns: one read, one composed.
    EXPECT_EQ(memory.size(), 2u);
}

TEST(Compositor, AReusedPictureKeepsNothingOfTheLastWhereTheRootNoLongerPaints) {
    // An opaque root overwrites the reused picture; once it stops covering every pixel, what it
    // leaves open is transparent again rather than the last picture's.
    Scene s;
    s.root->setBackgroundColor(Qt::red);
    EXPECT_TRUE(near(s.at(1, 1), Qt::red));
    const std::vector<std::function<void()>> openings = {
        [&] { s.root->setCornerRadius(20); },
        [&] { s.root->setBackgroundColor(QColor(255, 0, 0, 128)); },
        [&] { s.root->setOpacity(0.5); },
    };
    for (std::size_t i = 0; i < openings.size(); ++i) {
        SCOPED_TRACE(i);
        s.root->setBackgroundColor(Qt::red), s.root->setCornerRadius(0), s.root->setOpacity(1);
        s.compositor.frame();
        openings[i]();
        const QImage img = s.compositor.frame();
        EXPECT_LT(img.pixelColor(0, 0).alpha(), 255);
    }
}

TEST(Compositor, ScalesTheTreeToTheOutputSize) {
    Scene s;
    s.add(QRectF(100, 50, 100, 50), Qt::green);
    s.compositor.setOutputSize(QSize(400, 200));
    const QImage img = s.compositor.frame();
    ASSERT_EQ(img.size(), QSize(400, 200));
    EXPECT_TRUE(near(img.pixelColor(390, 10), Qt::green));
    EXPECT_TRUE(near(img.pixelColor(190, 110), Qt::black));
}

TEST(Compositor, EvenOddMaskOpensAHole) {
    Scene s;
    s.add(QRectF(0, 0, 200, 100), Qt::blue);
    auto cover = s.add(QRectF(0, 0, 200, 100), Qt::red);
    auto mask = ShapeLayer::make();
    mask->setFrame(QRectF(0, 0, 200, 100));
    mask->setFillRule(Qt::OddEvenFill);
    QPainterPath path;
    path.addRect(QRectF(-4, -4, 208, 108));
    path.addEllipse(QPointF(100, 50), 30, 30);
    mask->setPath(path);
    cover->setMask(mask);
    EXPECT_TRUE(near(s.at(100, 50), Qt::blue));
    EXPECT_TRUE(near(s.at(10, 10), Qt::red));
}

TEST(Compositor, PerspectiveTurnKeepsTheCardInsideAndHidesItsBack) {
    Scene s;
    auto host = Layer::make();
    host->setFrame(QRectF(0, 0, 200, 100));
    s.root->addSublayer(host);
    QMatrix4x4 perspective;
    perspective(3, 2) = float(-1.0 / (1.7 * 200));
    host->setSublayerTransform(perspective);
    auto card = Layer::make();
    card->setFrame(QRectF(0, 0, 200, 100));
    card->setBackgroundColor(Qt::white);
    card->setDoubleSided(false);
    host->addSublayer(card);
    QMatrix4x4 turn;
    turn.rotate(60, 0, 1, 0);
    card->setTransform(turn);
    // cos 60 = 0.5: the card is about half as wide, centred, nearer edge a little taller.
    EXPECT_TRUE(near(s.at(100, 50), Qt::white));
    EXPECT_TRUE(near(s.at(20, 50), Qt::black));
    EXPECT_TRUE(near(s.at(180, 50), Qt::black));
    turn.rotate(60, 0, 1, 0); // 120 degrees: the back faces the viewer
    card->setTransform(turn);
    EXPECT_TRUE(near(s.at(100, 50), Qt::black));
    card->setDoubleSided(true);
    EXPECT_TRUE(near(s.at(100, 50), Qt::white));
}

TEST(Compositor, GroupOpacityFadesOverlappingSublayersAsOnePicture) {
    Scene s;
    auto group = s.add(QRectF(0, 0, 200, 100), Qt::white);
    auto inner = Layer::make();
    inner->setFrame(QRectF(0, 0, 200, 100));
    inner->setBackgroundColor(Qt::white);
    group->addSublayer(inner);
    group->setOpacity(0.5);
    const int separate = s.at(50, 50).red(); // 0.5 + 0.5 * 0.5 of white
    group->setAllowsGroupOpacity(true);
    const int together = s.at(50, 50).red();
    EXPECT_NEAR(separate, 191, 3);
    EXPECT_NEAR(together, 128, 3);
}

TEST(Compositor, BlurSoftensEdgesAndShadowsSpread) {
    Scene s;
    auto box = s.add(QRectF(50, 0, 150, 100), Qt::white);
    EXPECT_TRUE(near(s.at(48, 50), Qt::black));
    box->setBlurFilter(true);
    box->setBlurRadius(6);
    const int edge = s.at(48, 50).red();
    EXPECT_GT(edge, 30);
    EXPECT_LT(edge, 200);
    box->setBlurFilter(false);
    box->setShadowColor(Qt::red);
    box->setShadowOpacity(1);
    box->setShadowRadius(4);
    box->setShadowOffset(QPointF(-10, 0));
    EXPECT_GT(s.at(44, 50).red(), 60);
}

// Three box passes of radius k each way, edges repeated, done the plain way.
QImage referenceBoxBlur(QImage img, int k) {
    const int w = img.width(), h = img.height(), span = 2 * k + 1;
    for (int pass = 0; pass < 6; ++pass) {
        const QImage in = img.copy();
        const bool rows = pass % 2 == 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum[4] = {0, 0, 0, 0};
                for (int i = -k; i <= k; ++i) {
                    const int sx = rows ? std::clamp(x + i, 0, w - 1) : x;
                    const int sy = rows ? y : std::clamp(y + i, 0, h - 1);
                    const QRgb px = reinterpret_cast<const QRgb*>(in.constScanLine(sy))[sx];
                    sum[0] += qAlpha(px), sum[1] += qRed(px), sum[2] += qGreen(px), sum[3] += qBlue(px);
                }
                reinterpret_cast<QRgb*>(img.scanLine(y))[x] =
                    qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
            }
    }
    return img;
}

TEST(LayerPainting, BlurMatchesPlainBoxPassesExactly) {
    // Radii up to 2 blur at full size.
    std::mt19937 random(7);
    QImage noise = newLayerImage(QSize(37, 23));
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            const int a = int(random() % 256);
            noise.setPixel(
                x, y, qPremultiply(qRgba(int(random() % 256), int(random() % 256), int(random() % 256), a)));
        }
    for (const auto& [radius, k] : {std::pair{1.0, 1}, std::pair{1.5, 1}, std::pair{2.0, 2}}) {
        SCOPED_TRACE(radius);
        EXPECT_EQ(blurImage(noise, radius), referenceBoxBlur(noise, k));
    }
}

TEST(Compositor, ARingsGlowReachesAllAroundIt) {
    // The glow of a thin ring leaves most of its picture empty; none of it may go missing, nor
    // end at the edge of the ring's own box.
    Scene s;
    s.root->setFrame(QRectF(0, 0, 400, 400));
    auto ring = ShapeLayer::make();
    ring->setFrame(QRectF(0, 0, 400, 400));
    QPainterPath circle;
    circle.addEllipse(QPointF(200, 200), 150, 150);
    ring->setPath(circle);
    ring->setFillColor(Qt::transparent);
    ring->setStrokeColor(Qt::white);
    ring->setLineWidth(4);
    ring->setShadowColor(Qt::red);
    ring->setShadowOpacity(1);
    ring->setShadowRadius(14);
    s.root->addSublayer(ring);
    EXPECT_TRUE(near(s.at(200, 200), Qt::black));
    int least = 255, most = 0;
    for (int i = 0; i < 64; ++i) {
        const double a = 2 * M_PI * i / 64;
        const int glow = s.at(200 + 160 * std::cos(a), 200 + 160 * std::sin(a)).red();
        least = std::min(least, glow), most = std::max(most, glow);
    }
    EXPECT_GT(least, 5);
    EXPECT_LT(most - least, 25);
}

TEST(Compositor, ACirclesGlowLooksAsThroughAPicture) {
    // A lone circle's glow is painted from its profile; the same circle followed by a stray move
    // is no lone circle and goes through a blurred picture. A wide ring and a dot about as small
    // as its blur, each stroked, filled, and both, moved by the shadow's offset and scaled.
    struct Case {
        double radius, width;
        bool filled, stroked;
        double scale;
    };
    for (const Case c : {Case{150, 4, false, true, 1}, Case{4, 2, true, false, 1}, Case{30, 3, true, true, 1.5},
                         Case{12, 3, false, true, 2.5}}) {
        QImage pictures[2];
        for (int stray = 0; stray < 2; ++stray) {
            Scene s;
            s.root->setFrame(QRectF(0, 0, 400, 400));
            s.compositor.setOutputSize(QSize(int(400 * c.scale), int(400 * c.scale)));
            auto ring = ShapeLayer::make();
            ring->setFrame(QRectF(0, 0, 400, 400));
            QPainterPath circle;
            circle.addEllipse(QPointF(200, 200), c.radius, c.radius);
            if (stray) circle.moveTo(200, 200);
            ring->setPath(circle);
            ring->setFillColor(c.filled ? QColor(255, 189, 51, 240) : QColor(Qt::transparent));
            ring->setStrokeColor(c.stroked ? QColor(Qt::white) : QColor(Qt::transparent));
            ring->setLineWidth(c.width);
            ring->setShadowColor(QColor(255, 0, 0));
            ring->setShadowOpacity(0.9);
            ring->setShadowRadius(14);
            s.root->addSublayer(ring);
            pictures[stray] = s.compositor.frame();
        }
        int worst = 0;
        for (int y = 0; y < pictures[0].height(); ++y)
            for (int x = 0; x < pictures[0].width(); ++x) {
                const QColor a = pictures[0].pixelColor(x, y), b = pictures[1].pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        EXPECT_LE(worst, 10) << "radius " << c.radius << " scale " << c.scale;
    }
}

TEST(ShapeLayer, OnlyALoneCircleUnderAnEvenScaleHasItsGlowPaintedFromItsProfile) {
    struct Case {
        const char* what;
        std::function<void(ShapeLayer&, QPainterPath&)> change;
        QTransform device;
        bool painted;
    };
    const QTransform flipped(2, 0, 0, -2, 10, 220);
    const std::vector<Case> cases = {
        {"a circle", [](ShapeLayer&, QPainterPath&) {}, flipped, true},
        {"an ellipse", [](ShapeLayer&, QPainterPath& p) { p = {}, p.addEllipse(QPointF(50, 50), 30, 20); },
         flipped, false},
        {"a circle and a move", [](ShapeLayer&, QPainterPath& p) { p.moveTo(0, 0); }, flipped, false},
        {"a square", [](ShapeLayer&, QPainterPath& p) { p = {}, p.addRect(20, 20, 60, 60); }, flipped, false},
        {"stretched", [](ShapeLayer&, QPainterPath&) {}, QTransform::fromScale(2, 1), false},
        {"turned", [](ShapeLayer&, QPainterPath&) {}, QTransform().rotate(30), false},
        {"with a background", [](ShapeLayer& l, QPainterPath&) { l.setBackgroundColor(Qt::blue); }, flipped,
         false},
        {"clipped to its bounds", [](ShapeLayer& l, QPainterPath&) { l.setMasksToBounds(true); }, flipped, false},
        {"partly stroked", [](ShapeLayer& l, QPainterPath&) { l.setStrokeEnd(0.5); }, flipped, false},
    };
    for (const auto& c : cases) {
        auto ring = ShapeLayer::make();
        ring->setFrame(QRectF(0, 0, 100, 100));
        ring->setFillColor(Qt::transparent);
        ring->setStrokeColor(Qt::white);
        ring->setLineWidth(4);
        ring->setShadowColor(Qt::red);
        QPainterPath path;
        path.addEllipse(QPointF(50, 50), 30, 30);
        c.change(*ring, path);
        ring->setPath(path);
        QImage img = newLayerImage(QSize(240, 240));
        QPainter p(&img);
        EXPECT_EQ(ring->paintRoundShadow(p, ring->presentedValues(0), c.device, 1, 6), c.painted) << c.what;
        p.end();
        if (c.painted) // the glow peaks on the ring: 30 points out, 2 pixels a point, the y flipped
            EXPECT_GT(img.pixelColor(10 + 2 * 80, 220 - 2 * 50).red(), 100) << c.what;
    }
}

// Each stop of a glow lies within the gradient's 0 to 1, whatever the circle's size and blur: the
// last one is computed from the outer radius and must not round past it (the gradient drops such
// a stop and says so on standard error).
QStringList* qtWarnings = nullptr;
void keepQtWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (qtWarnings && type == QtWarningMsg) qtWarnings->append(message);
}

TEST(ShapeLayer, AGlowOfAnySizeHasItsStopsInRange) {
    QStringList seen;
    qtWarnings = &seen;
    const auto previous = qInstallMessageHandler(keepQtWarning);
    int painted = 0;
    for (const bool filled : {false, true})
        for (double radius = 0.5; radius < 60; radius += 0.37)
            for (const double deviation : {0.6, 2.5, 6.0}) {
                auto ring = ShapeLayer::make();
                ring->setFrame(QRectF(0, 0, 100, 100));
                ring->setFillColor(filled ? QColor(Qt::white) : QColor(Qt::transparent));
                ring->setStrokeColor(Qt::white);
                ring->setLineWidth(3);
                ring->setShadowColor(Qt::red);
                QPainterPath path;
                path.addEllipse(QPointF(50, 50), radius, radius);
                ring->setPath(path);
                QImage img = newLayerImage(QSize(200, 200));
                QPainter p(&img);
                painted += ring->paintRoundShadow(p, ring->presentedValues(0), QTransform::fromScale(1.5, 1.5), 1,
                                                  deviation);
            }
    qInstallMessageHandler(previous);
    qtWarnings = nullptr;
    EXPECT_GT(painted, 0);
    EXPECT_TRUE(seen.isEmpty()) << seen.size() << " warnings, the first: " << seen.value(0).toStdString();
}

TEST(LayerPainting, AStillPictureIsScaledOnceAndCopiedAfterwardsAsDrawnDirectly) {
    const QImage picture = quadrants();
    const QRectF target(3.25, 2.5, 20, 10);
    auto draw = [&](const QImage& image, ScaledContents& kept, QTransform t) {
        QImage out = newLayerImage(QSize(120, 60));
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setTransform(t);
        drawContents(p, target, image, kept);
        return out;
    };
    const QTransform scale = QTransform::fromScale(3.5, 2.5);
    ScaledContents direct, kept;
    QImage expected = newLayerImage(QSize(120, 60));
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setTransform(scale);
        p.drawImage(target, picture);
    }
    EXPECT_EQ(draw(picture, kept, scale), expected);
    EXPECT_TRUE(kept.image.isNull()); // drawn once: nothing kept yet
    EXPECT_EQ(draw(picture, kept, scale), expected);
    EXPECT_FALSE(kept.image.isNull());
    EXPECT_EQ(draw(picture, kept, scale), expected);
    // Another picture, or the same one elsewhere, is drawn directly again.
    QImage other = picture.mirrored();
    EXPECT_EQ(draw(other, kept, scale).pixelColor(15, 10), draw(other, direct, scale).pixelColor(15, 10));
    EXPECT_TRUE(kept.image.isNull());
    draw(picture, kept, QTransform().rotate(10));
    draw(picture, kept, QTransform().rotate(10));
    EXPECT_TRUE(kept.image.isNull()); // turned: never kept
}

TEST(Compositor, TextIsDrawnUprightInItsBox) {
    Scene s;
    auto text = TextLayer::make();
    text->setFrame(QRectF(0, 50, 200, 50));
    text->setFont(TextLayer::systemFont(40, QFont::Bold));
    text->setString("TT");
    text->setForegroundColor(Qt::white);
    s.root->addSublayer(text);
    const QImage img = s.compositor.frame();
    // The bar of each T is at the top of the box: more white in the box's top rows than its lower rows.
    auto whiteIn = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 200; ++x)
                n += img.pixelColor(x, y).red() > 128;
        return n;
    };
    EXPECT_GT(whiteIn(0, 50), 100);
    EXPECT_EQ(whiteIn(50, 100), 0);
    EXPECT_GT(TextLayer::lineWidth(text->font(), "TT"), 30);
}

} // namespace
} // namespace vx
