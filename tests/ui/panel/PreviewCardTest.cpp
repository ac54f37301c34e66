#include "ui/panel/PanelRig.h"
#include "ui/panel/PreviewCard.h"
#include "ui/panel/PreviewLayerHost.h"
#include "stage/layers/Layer.h"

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
