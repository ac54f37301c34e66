#include "RenderRig.h"

#include <QImage>
#include <gtest/gtest.h>

namespace vx::test {
namespace {

// Pixel probes in the 2560 x 1440 still, y from the top.
const QPoint kBubbleBottomRight(2300, 1180);
const QPoint kBubbleTopLeft(415, 258);
const QPoint kPanelLower(1280, 1300); // on the picture, far from the spotlight at (0.5, 0.2)
const QPoint kVeilCard(1280, 720);
const QPoint kNameTag(1090, 914);      // inside the name tag's dark box, left of its icon
const QPoint kDeckTallBar(1257, 1055); // the last bar of the sample deck filling the stage

const QPoint kDrawnBoxEdge(916, 569); // the sample box's left edge on the panel

bool cameraColoured(QColor c) {
    return c.blue() > 150 && c.blue() > c.red() + 40;
}

QImage still(const RenderRig& rig, QStringList options) {
    options.prepend("--render-stage");
    options << "--stdout";
    const ProgramRun r = rig.run(options);
    EXPECT_EQ(r.exitCode, 0) << options.join(' ').toStdString() << r.err.toStdString();
    EXPECT_EQ(pngSize(r.out), QSize(2560, 1440)) << options.join(' ').toStdString();
    return QImage::fromData(r.out, "PNG");
}

TEST(RenderStage, CameraBubbleFollowsTheOptions) {
    RenderRig rig;
    struct Case {
        QStringList options;
        bool bottomRight, topLeft;
    };
    const Case cases[] = {
        {{}, true, false},
        {{"--top-left"}, false, true},
        {{"--top-left", "--wide"}, false, true},
        {{"--no-camera"}, false, false},
    };
    for (const Case& c : cases) {
        const QImage image = still(rig, c.options);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(cameraColoured(image.pixelColor(kBubbleBottomRight)), c.bottomRight)
            << c.options.join(' ').toStdString();
        EXPECT_EQ(cameraColoured(image.pixelColor(kBubbleTopLeft)), c.topLeft)
            << c.options.join(' ').toStdString();
    }
}

TEST(RenderStage, OverlaysShowWhereTheyBelong) {
    RenderRig rig;
    const QImage lit = still(rig, {}), plain = still(rig, {"--no-spotlight"}),
                 zoomed = still(rig, {"--zoom"});
    const QImage veiled = still(rig, {"--private", "--no-spotlight"});
    const QImage tagged = still(rig, {"--name-tag", "--no-spotlight"});
    const QImage drawn = still(rig, {"--draw"});
    // The spotlight dims the picture away from the pointer; zoom turns it off.
    EXPECT_LT(lit.pixelColor(kPanelLower).lightness() + 20, plain.pixelColor(kPanelLower).lightness());
    EXPECT_GE(zoomed.pixelColor(kPanelLower).lightness() + 20, plain.pixelColor(kPanelLower).lightness());
    // The veil's dark card hides the light panel.
    EXPECT_LT(veiled.pixelColor(kVeilCard).lightness() + 60, plain.pixelColor(kVeilCard).lightness());
    EXPECT_LT(tagged.pixelColor(kNameTag).lightness() + 60, plain.pixelColor(kNameTag).lightness());
    // The sample drawing shows, and drawing turns the spotlight off.
    EXPECT_TRUE(inkNear(drawn, kDrawnBoxEdge));
    EXPECT_FALSE(inkNear(plain, kDrawnBoxEdge));
    const QPoint rowArea(1500, 1150); // clear of the drawing
    EXPECT_GE(drawn.pixelColor(rowArea).lightness() + 20, plain.pixelColor(rowArea).lightness());
    EXPECT_LT(lit.pixelColor(rowArea).lightness() + 20, plain.pixelColor(rowArea).lightness());
}

TEST(RenderStage, DeckFillsTheStageWithItsOwnCamera) {
    RenderRig rig;
    const QImage deck = still(rig, {"--deck", "--no-spotlight"});
    const QColor bar = deck.pixelColor(kDeckTallBar);
    EXPECT_GT(bar.red(), bar.blue() + 60);
    EXPECT_FALSE(cameraColoured(deck.pixelColor(kBubbleBottomRight))); // the person, not the gradient
    // The tidied copy of the rough rectangle sits on the right half, its top edge straight.
    const QImage tidied = still(rig, {"--deck", "--tidy"});
    for (const int x : {1500, 1715, 1950})
        EXPECT_TRUE(inkNear(tidied, QPoint(x, 799))) << x;
    EXPECT_FALSE(inkNear(deck, QPoint(1715, 799)));
}

TEST(RenderStage, UnbuiltOptionsFailLoudly) {
    RenderRig rig;
    for (const char* flag : {"--blurred", "--idle"}) {
        const ProgramRun r = rig.run({"--render-stage", "--stdout", flag});
        EXPECT_EQ(r.exitCode, 1) << flag;
        EXPECT_TRUE(r.out.isEmpty()) << flag;
        EXPECT_TRUE(r.err.contains(flag)) << r.err.toStdString();
    }
    const ProgramRun file = rig.run({"--render-stage"});
    EXPECT_EQ(QString::fromLocal8Bit(file.out),
              QDir(rig.folder()).filePath("velantrix-stage-layout.png") + "\n");
}

} // namespace
} // namespace vx::test
