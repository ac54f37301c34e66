#include "ui/panel/PanelRig.h"
#include "ui/panel/PreviewCard.h"
#include "ui/panel/PreviewLayerHost.h"
#include "stage/layers/Compositor.h"
#include "stage/layers/Layer.h"

#include <QPainter>

using namespace vx;
using namespace vx::test;

namespace {

class PreviewCardTest : public PanelRigTest {
protected:
    PreviewCard& card() { return *panel->content()->previewCard(); }
};

TEST_F(PreviewCardTest, StatusCapsuleAndSpokenValue) {
    const auto doc = rig->window(rig->editor, "Doc");
    rig->reload();
    open();
    PreviewOverlay* overlay = card().overlay();
    struct Case {
        bool onStage, frozen;
        QString status, value;
        bool capsule;
    };
    const Case cases[] = {
        {false, false, "Idle", "Idle", false},
        {false, true, "Frozen", "Frozen", true},
        {true, false, "On stage", "On stage: Doc", true},
        {true, true, "Frozen", "Frozen: Doc", true},
    };
    for (const auto& c : cases) {
        if (c.onStage)
            model().setCurrent(rig->source(doc));
        else
            model().setCurrent(std::nullopt);
        model().setFrozen(c.frozen);
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(stageStatusText(model()), c.status);
        EXPECT_EQ(axValue(&card()), c.value);
        EXPECT_EQ(overlay->showsCapsule(), c.capsule);
        if (c.capsule) {
            const QRectF cap = overlay->capsuleRect();
            EXPECT_EQ(cap.left(), 9);
            EXPECT_EQ(cap.bottom(), overlay->height() - 9);
        }
    }

    // Frozen with nothing on stage: a white dot at 40 % on the dark capsule, no title.
    model().setCurrent(std::nullopt);
    model().setFrozen(true);
    const QImage img = card().grab().toImage();
    const QRectF cap = overlay->capsuleRect();
    const QColor dot =
        img.pixelColor(QPoint(int(cap.left() + 9 + 3.5), int(cap.center().y())) * card().devicePixelRatioF());
    EXPECT_TRUE(near(
        dot, over(QColor::fromRgbF(1, 1, 1, 0.4f), over(QColor::fromRgbF(0, 0, 0, 0.62f), Qt::black)), 12));
}

TEST_F(PreviewCardTest, TheTrayCardBringsTheStageForward) {
    int forward = 0;
    PanelHooks hooks;
    hooks.bringStageForward = [&] { ++forward; };
    open(false, hooks);
    EXPECT_TRUE(card().actsAsButton());
    EXPECT_EQ(card().toolTip(), "Bring the stage window to the front");
    EXPECT_EQ(axHelp(&card()), "Brings the stage window to the front");
    EXPECT_EQ(card().cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&card(), Qt::LeftButton);
    EXPECT_EQ(forward, 1);
    ax(&card())->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(forward, 2);

    // In the controls window, with the stage in sight, the card is only a picture.
    panel.reset();
    open(true, hooks);
    EXPECT_FALSE(card().actsAsButton());
    EXPECT_TRUE(card().toolTip().isEmpty());
    QTest::mouseClick(&card(), Qt::LeftButton);
    EXPECT_EQ(forward, 2);
}

TEST_F(PreviewCardTest, TheHostComposesTheLivePreviewLayer) {
    open();
    QImage frame(320, 180, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(200, 30, 60));
    model().previewLayer()->setContents(frame);
    PreviewLayerHost* host = card().host();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->layer(), model().previewLayer());
    // The host gives the layer its own size, as a layer-backed view does.
    EXPECT_EQ(model().previewLayer()->bounds().size(), QSizeF(host->size()));
    const QImage picture = host->picture();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(200, 30, 60));
    const QImage shot = grabPanel("control-panel-preview.png");
    const QPoint centre = host->mapTo(panel.get(), host->rect().center()) * panel->devicePixelRatioF();
    EXPECT_TRUE(near(shot.pixelColor(centre), QColor(200, 30, 60)));
}

// A layer that holds only a picture is drawn without the compositor, so it must look as the
// compositor draws it; over black it comes out opaque, so the window copies it.
TEST_F(PreviewCardTest, APlainPictureLooksComposedAndOverBlackIsOpaque) {
    auto window = std::make_unique<QWidget>();
    window->resize(400, 250);
    auto layer = Layer::make();
    auto* host = new PreviewLayerHost(layer, {}, clock, window.get());
    host->resize(320, 180);
    window->show();
    pump();
    // Left half red, right half translucent blue.
    auto halves = [](QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(200, 30, 60));
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(size.width() / 2, 0, size.width() / 2, size.height()), QColor(0, 0, 255, 128));
        return image;
    };
    struct Case {
        const char* name;
        QSize contents;
        QColor background;
        bool sublayer;
        bool opaque;
    };
    const Case cases[] = {
        {"fills the host", {800, 450}, Qt::black, false, true},
        {"narrower, bars at the sides", {800, 600}, Qt::black, false, true},
        {"another background", {800, 450}, QColor(20, 90, 40), false, true},
        {"with a sublayer it is composed", {800, 450}, Qt::black, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->setContents(halves(c.contents));
        layer->setBackgroundColor(c.background);
        layer->setContentsGravity(ContentsGravity::resizeAspect);
        auto child = Layer::make();
        child->setFrame(QRectF(0, 0, 40, 40));
        child->setBackgroundColor(Qt::white);
        if (c.sublayer) layer->addSublayer(child);
        const QImage drawn = host->picture();
        EXPECT_EQ(drawn.hasAlphaChannel(), !c.opaque);
        const QImage picture = drawn.convertToFormat(QImage::Format_ARGB32);
        Compositor reference(layer);
        reference.setOutputSize(picture.size());
        const QImage expected = reference.compose().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), expected.size());
        const int w = picture.width(), h = picture.height();
        for (const QPoint at : {QPoint(2, 2), QPoint(w / 4, h / 2), QPoint(3 * w / 4, h / 2), QPoint(w - 3, h - 3),
                                QPoint(w / 2 - 6, 8), QPoint(w / 2 + 6, h - 8)}) {
            SCOPED_TRACE(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y()).toStdString());
            EXPECT_TRUE(near(picture.pixelColor(at), expected.pixelColor(at), 3));
        }
        child->removeFromSuperlayer();
    }
}

// The producer's copy at the host's size is shown as it is; a copy of another size is not. Either
// way the picture has its rounded corners over the window and its sides straight.
TEST_F(PreviewCardTest, AProducersCopyAtTheHostsSizeIsShownAndTheCornersAreRound) {
    auto window = std::make_unique<QWidget>();
    window->resize(400, 250);
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    window->setPalette(pal);
    auto layer = Layer::make();
    layer->setBackgroundColor(Qt::black);
    layer->setContentsGravity(ContentsGravity::resizeAspect);
    auto* host = new PreviewLayerHost(layer, {}, clock, window.get());
    host->setGeometry(40, 30, 320, 180);
    host->setCornerRadius(12);
    window->show();
    pump();
    QImage contents(800, 450, QImage::Format_ARGB32_Premultiplied);
    contents.fill(QColor(200, 30, 60));
    auto solid = [](QSize size, QColor colour) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    };
    const struct {
        const char* name;
        QSize copy;
        QColor shown;
    } cases[] = {
        {"a copy at the host's size", {320, 180}, QColor(20, 160, 40)},
        {"a copy of another size", {300, 169}, QColor(200, 30, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layer->setContents(contents, solid(c.copy, QColor(20, 160, 40)));
        EXPECT_EQ(layer->shownPixels(), QSize(320, 180) * host->devicePixelRatioF()) << "the host says its size";
        const QImage picture = host->picture();
        EXPECT_EQ(picture.pixelColor(160, 90), c.shown);
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double ratio = window->devicePixelRatioF();
        auto at = [&](int x, int y) { return shot.pixelColor(QPoint(40 + x, 30 + y) * ratio); };
        EXPECT_EQ(at(0, 0), QColor(240, 240, 240)) << "outside the rounded corner";
        EXPECT_EQ(at(319, 179), QColor(240, 240, 240));
        for (const QPoint inside : {QPoint(6, 6), QPoint(313, 6), QPoint(6, 173), QPoint(313, 173), QPoint(0, 90),
                                    QPoint(319, 90), QPoint(160, 0), QPoint(160, 90)})
            EXPECT_EQ(at(inside.x(), inside.y()), c.shown) << inside.x() << "," << inside.y();
    }
}

// Counts the host's reports the way the preview card's owner does.
struct Reports {
    QList<bool> seen;
    std::function<void(bool)> callback() {
        return [this](bool v) { seen << v; };
    }
};

TEST_F(PreviewCardTest, VisibilityIsReportedOncePerChange) {
    auto layer = Layer::make();
    Reports reports;
    auto window = std::make_unique<QWidget>();
    window->resize(200, 120);
    auto* host = new PreviewLayerHost(layer, reports.callback(), clock, window.get());
    host->resize(160, 90);
    EXPECT_TRUE(reports.seen.isEmpty()); // nothing until the host is in a window on screen

    window->show();
    pump();
    EXPECT_EQ(reports.seen, (QList<bool>{true}));
    pump();
    EXPECT_EQ(reports.seen, (QList<bool>{true}));

    window->hide(); // the panel closes with the host still in it
    pump();
    EXPECT_EQ(reports.seen, (QList<bool>{true, false}));
    window->show();
    pump();
    EXPECT_EQ(reports.seen, (QList<bool>{true, false, true}));

    // Moving to another visible window reports nothing.
    QWidget other;
    other.resize(200, 120);
    other.show();
    pump();
    host->setParent(&other);
    host->show();
    pump();
    EXPECT_EQ(reports.seen, (QList<bool>{true, false, true}));

    // Gone while visible: one last false; the count is back where it started.
    delete host;
    EXPECT_EQ(reports.seen, (QList<bool>{true, false, true, false}));
}

TEST_F(PreviewCardTest, TheModelCountsTheVisibleCards) {
    open();
    EXPECT_EQ(model().previewControl().viewsShown(), 1);
    ControlPanelView window(model(), {}, true);
    window.resize(400, 700);
    window.show();
    pump();
    EXPECT_EQ(model().previewControl().viewsShown(), 2);
    panel->hide();
    pump();
    EXPECT_EQ(model().previewControl().viewsShown(), 1);
    panel.reset();
    EXPECT_EQ(model().previewControl().viewsShown(), 1);
    window.hide();
    pump();
    EXPECT_EQ(model().previewControl().viewsShown(), 0);
}

} // namespace
