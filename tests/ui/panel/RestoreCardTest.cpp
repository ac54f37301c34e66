#include "ui/panel/PanelRig.h"
#include "controls/PillButton.h"
#include "ui/panel/PreviewCard.h"
#include "ui/panel/RestoreCard.h"

using namespace vx;
using namespace vx::test;

namespace {

LastSetup setup(std::optional<std::pair<QString, QString>> appAndTitle, bool camera) {
    LastSetup s;
    if (appAndTitle) {
        PinnedSource source;
        source.app = appAndTitle->first;
        source.title = appAndTitle->second;
        s.source = source;
    }
    s.cameraOn = camera;
    return s;
}

TEST(RestoreCardSummary, NamesTheSourceAndTheCamera) {
    using P = std::pair<QString, QString>;
    EXPECT_EQ(RestoreCard::summary(setup(P{"Editor", "Q4 planning deck"}, true)),
              "Q4 planning deck and your camera");
    EXPECT_EQ(RestoreCard::summary(setup(P{"Editor", ""}, false)), "Editor");
    EXPECT_EQ(RestoreCard::summary(setup(std::nullopt, true)), "your camera");
}

class RestoreCardTest : public PanelRigTest {
protected:
    // Opens the panel offering to restore this window (and the camera); the card, or null.
    RestoreCard* openOffering(const QString& title, bool camera) {
        model().setLastSetup(setup(std::pair<QString, QString>{"Editor", title}, camera));
        open();
        return panel->content()->findChild<RestoreCard*>();
    }
};

TEST_F(RestoreCardTest, StandsAboveThePreviewUntilDismissed) {
    auto* card = openOffering("Q4 planning deck", true);
    ASSERT_TRUE(card);
    EXPECT_LT(card->geometry().bottom(),
              panel->content()->previewCard()->mapTo(card->parentWidget(), QPoint()).y());
    grabPanel("control-panel-restore.png");
    EXPECT_EQ(axName(card->dismissButton()), "Dismiss");
    const bool camera = model().settings().cameraOn();

    // Dismiss drops the offer and touches nothing else.
    card->dismissButton()->click();
    pump();
    EXPECT_FALSE(model().lastSetup());
    EXPECT_FALSE(panel->content()->findChild<RestoreCard*>() &&
                 panel->content()->findChild<RestoreCard*>()->isVisible());
    EXPECT_EQ(model().settings().cameraOn(), camera);
    EXPECT_FALSE(model().current());
}

TEST_F(RestoreCardTest, RestorePutsBackWhatItCanAndSaysWhatItCannot) {
    auto* card = openOffering("A closed deck", true);
    ASSERT_TRUE(card);
    card->restoreButton()->click();
    pump();
    EXPECT_FALSE(model().lastSetup());
    EXPECT_TRUE(model().settings().cameraOn());
    EXPECT_EQ(model().errorMessage(), "A closed deck isn't open right now.");
}

TEST_F(RestoreCardTest, ThePreviewGlowFollowsTheCardWhenTheOfferGoes) {
    // The glow is drawn once per place of the preview card: after the card moves up it must be
    // drawn where the card now is, exactly as a panel opened without the offer draws it.
    auto* card = openOffering("Q4 planning deck", false);
    ASSERT_TRUE(card);
    card->dismissButton()->click();
    pump();
    ASSERT_FALSE(model().lastSetup());
    const QImage moved = panel->content()->grab().toImage();
    panel.reset();
    open();
    const QImage fresh = panel->content()->grab().toImage();
    ASSERT_EQ(moved.size(), fresh.size());
    EXPECT_EQ(moved, fresh);
}

} // namespace
