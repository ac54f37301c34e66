#include "RenderRig.h"

#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vx::test {
namespace {

// Pixel probes in the 2560 x 1440 still, y from the top.
const QPoint kBubbleBottomRight(2300, 1180);
const QPoint kBubbleTopLeft(415, 258);
const QPoint kPanelLower(1280, 1300); // on the picture, far from the spotlight at (0.5, 0.2)
const QPoint kVeilCard(1280, 720);
const QPoint kNameTag(1116, 958);      // inside the name tag's dark box, left of its icon
const QPoint kDeckTallBar(1257, 1055); // the last bar of the sample deck filling the stage

const QPoint kDrawnBoxEdge(1124, 569); // the sample box's left edge on the panel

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
    const QImage uncaptioned = still(rig, {"--no-caption", "--no-spotlight"});
    // The text line's box, bottom middle, is there unless --no-caption.
    const QPoint captionBox(1140, 1250); // in the caption box, over the panel
    EXPECT_LT(plain.pixelColor(captionBox).lightness() + 60, uncaptioned.pixelColor(captionBox).lightness());
    // The spotlight dims the picture away from the pointer; zoom turns it off.
    EXPECT_LT(lit.pixelColor(kPanelLower).lightness() + 20, plain.pixelColor(kPanelLower).lightness());
    EXPECT_GE(zoomed.pixelColor(kPanelLower).lightness() + 20, plain.pixelColor(kPanelLower).lightness());
    // The veil's dark card hides the light panel.
    EXPECT_LT(veiled.pixelColor(kVeilCard).lightness() + 60, plain.pixelColor(kVeilCard).lightness());
    EXPECT_LT(tagged.pixelColor(kNameTag).lightness() + 60, plain.pixelColor(kNameTag).lightness());
    // The sample drawing shows, and drawing turns the spotlight off.
    EXPECT_TRUE(inkNear(drawn, kDrawnBoxEdge));
    EXPECT_FALSE(inkNear(plain, kDrawnBoxEdge));
    const QPoint rowArea(1236, 800); // a tile of the panel, clear of the drawing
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
    // With --draw too, the sample box, arrow and pen line join both sets of strokes.
    const QPoint boxLeft(128, 570), arrow(1946, 230), penLine(512, 1313);
    const QImage drawn = still(rig, {"--deck", "--draw"});
    const QImage both = still(rig, {"--deck", "--draw", "--tidy"});
    for (const QPoint at : {boxLeft, arrow, penLine}) {
        EXPECT_TRUE(inkNear(drawn, at)) << at.x() << "," << at.y();
        EXPECT_FALSE(inkNear(tidied, at)) << at.x() << "," << at.y();
        EXPECT_TRUE(inkNear(both, at)) << at.x() << "," << at.y();
    }
    for (const int x : {1500, 1715, 1950})
        EXPECT_TRUE(inkNear(both, QPoint(x, 799))) << x;
}

bool blank(QColor c) {
    return c.red() + c.green() + c.blue() < 12;
}

TEST(RenderStage, BlurredBackdropFillsOnlyRealBands) {
    RenderRig rig;
    const QPoint band(700, 1420); // below the wide deck's bars, in the letterbox band
    const QImage deck = still(rig, {"--deck", "--blurred"});
    const QImage wide = still(rig, {"--deck", "--wide-source", "--no-spotlight"});
    const QImage wideBlurred = still(rig, {"--deck", "--wide-source", "--no-spotlight", "--blurred"});
    EXPECT_EQ(deck, still(rig, {"--deck"})); // the deck fills the stage: no bands to fill
    EXPECT_TRUE(blank(wide.pixelColor(band)));
    EXPECT_FALSE(blank(wideBlurred.pixelColor(band)));
}

// Light text pixels in the middle of the stage, where the idle screen's column stands.
int lightMiddle(const QImage& image) {
    int n = 0;
    for (int y = 400; y < 1100; y += 2)
        for (int x = 900; x < 1660; x += 2)
            n += image.pixelColor(x, y).lightness() > 200;
    return n;
}

bool amberAt(const QImage& image, QPoint at) {
    const QColor c = image.pixelColor(at);
    return c.red() > c.blue() + 60;
}

TEST(RenderStage, IdleScreenShowsWhatItsOptionsAsk) {
    RenderRig rig;
    const QImage plain = still(rig, {});
    const QImage idle = still(rig, {"--idle", "--no-logo"});
    // The picture and the text line go; the title and subtitle come, and the countdown's digits.
    EXPECT_GT(lightMiddle(idle), 500);
    EXPECT_TRUE(blank(idle.pixelColor(kPanelLower)));
    EXPECT_FALSE(blank(plain.pixelColor(kPanelLower)));
    EXPECT_GT(lightMiddle(still(rig, {"--idle", "--no-logo", "--countdown"})), 2 * lightMiddle(idle));
    // The idle options change nothing without --idle.
    EXPECT_EQ(still(rig, {"--countdown", "--presenter", "bottom", "--background", "--video", "x.mp4"}),
              plain);
    // The presenter card's initials: bottom left unless a spot follows.
    const QPoint bottomLeft(162, 1232), bottom(1064, 1232);
    const QImage card = still(rig, {"--idle", "--presenter"});
    const QImage cardBottom = still(rig, {"--idle", "--presenter", "bottom"});
    EXPECT_TRUE(amberAt(card, bottomLeft));
    EXPECT_FALSE(amberAt(idle, bottomLeft));
    EXPECT_FALSE(amberAt(card, bottom));
    EXPECT_TRUE(amberAt(cardBottom, bottom));
    EXPECT_EQ(still(rig, {"--idle", "--presenter", "nowhere"}), card);
    EXPECT_EQ(still(rig, {"--idle", "--no-logo", "--photo"}), idle); // a photo without a card draws nothing
    // With the photo, the sample picture replaces the initials.
    EXPECT_FALSE(amberAt(still(rig, {"--idle", "--presenter", "--photo"}), bottomLeft));
}

TEST(RenderStage, IdleBackgroundsComeFromTheOptions) {
    RenderRig rig;
    const QImage idle = still(rig, {"--idle", "--no-logo"});
    const QPoint corner(200, 200);
    EXPECT_TRUE(blank(idle.pixelColor(corner)));
    struct Case {
        QStringList options;
        bool background;
    };
    const Case cases[] = {
        {{"--background"}, true},
        {{"--builtin", "aurora"}, true},
        {{"--video", QDir(qEnvironmentVariable("VX_SOURCE_DIR")).filePath("resources/Background-ember.mp4")},
         true},
        // Only built-in ids name a background, whatever files lie elsewhere.
        {{"--builtin", "../resources/Background-aurora"}, false},
        {{"--video", "/nonexistent.mp4"}, false},
        {{"--video"}, false},
    };
    for (const Case& c : cases) {
        const QImage image = still(rig, QStringList{"--idle", "--no-logo"} + c.options);
        EXPECT_EQ(!blank(image.pixelColor(corner)), c.background) << c.options.join(' ').toStdString();
    }
}

TEST(RenderStage, AVideoThatCannotBeDecodedIsSaidAndTheStillIsDrawnWithoutIt) {
    RenderRig rig;
    QTemporaryDir dir;
    const QString broken = QDir(dir.path()).filePath("broken.mp4");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie at all");
    file.close();
    const ProgramRun r = rig.run({"--render-stage", "--idle", "--no-logo", "--video", broken});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString written = QDir(rig.folder()).filePath("velantrix-stage-layout.png");
    EXPECT_EQ(QString::fromLocal8Bit(r.out), written + "\n");
    EXPECT_TRUE(r.err.contains(QRegularExpression("video: .*broken\\.mp4.* The stage is drawn without it\\.")))
        << r.err.toStdString();
    EXPECT_EQ(QImage(written).convertToFormat(QImage::Format_ARGB32),
              still(rig, {"--idle", "--no-logo"}).convertToFormat(QImage::Format_ARGB32));
}

TEST(RenderStage, VideoFromStandardInputIsKeptInAFreshPrivateFile) {
    RenderRig rig;
    const QStringList options{"--render-stage", "--idle", "--video", "-", "--stdout"};
    const QString kept = QDir(rig.folder()).filePath("render-video.mp4");
    QFile movie(QDir(qEnvironmentVariable("VX_SOURCE_DIR")).filePath("resources/Background-ember.mp4"));
    ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
    const QByteArray bytes = movie.readAll();
    // A link planted where the movie goes is replaced, not followed.
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath("victim");
    QDir().mkpath(rig.folder());
    QFile::setPermissions(rig.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::link(target, kept));
    const ProgramRun r = rig.run(options, {.input = bytes});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(blank(QImage::fromData(r.out, "PNG").pixelColor(200, 200)));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFileInfo(kept).isSymLink());
    EXPECT_EQ(QFileInfo(kept).size(), bytes.size());
    EXPECT_EQ(QFileInfo(kept).permissions() & 0x0077, 0);
    // An empty input gives an empty movie and a stage without it.
    const ProgramRun empty = rig.run(options);
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(pngSize(empty.out), QSize(2560, 1440));
    EXPECT_EQ(QFileInfo(kept).size(), 0);
    // A movie that cannot be written is reported, not replaced by what lies there.
    QFile::remove(kept);
    QDir().mkpath(QDir(kept).filePath("full"));
    const ProgramRun failed = rig.run(options, {.input = bytes});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.out.isEmpty());
    EXPECT_TRUE(failed.err.contains("write failed: ")) << failed.err.toStdString();
}

TEST(RenderStage, WritesItsFileToThePrivateFolder) {
    RenderRig rig;
    const ProgramRun file = rig.run({"--render-stage"});
    EXPECT_EQ(QString::fromLocal8Bit(file.out),
              QDir(rig.folder()).filePath("velantrix-stage-layout.png") + "\n");
}

} // namespace
} // namespace vx::test
