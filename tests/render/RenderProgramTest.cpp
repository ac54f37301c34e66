#include "RenderRig.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace vx::test {
namespace {

double meanLightness(const QImage& image) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7, ++n)
            sum += QColor(image.pixel(x, y)).lightnessF();
    return n ? sum / n : 0;
}

TEST(RenderPanel, OutcomesByArguments) {
    RenderRig rig;
    struct Case {
        QStringList args;
        int exit;
        bool png;          // standard output is PNG data
        const char* error; // part of standard error, empty when none expected
    };
    const Case cases[] = {
        {{"--render-panel", "--stdout"}, 0, true, ""},
        {{"--render-panel", "--stdout", "--light"}, 0, true, ""},
        // Options count only as whole arguments.
        {{"--render-panel", "--privacy=1", "--welcomes", "--stdout"}, 0, true, ""},
        {{"--render-panel", "--stdout", "--privacy"}, 0, true, ""},
    };
    for (const Case& c : cases) {
        const ProgramRun r = rig.run(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exit) << what << r.err.toStdString();
        EXPECT_EQ(pngSize(r.out).has_value(), c.png) << what;
        if (!c.png) EXPECT_TRUE(r.out.isEmpty()) << what;
        if (*c.error)
            EXPECT_TRUE(r.err.contains(c.error)) << what << r.err.toStdString();
        else
            EXPECT_EQ(r.err, "") << what;
    }
    // --stdout writes no file, and no run touches the presenter's settings.
    EXPECT_FALSE(QFile::exists(QDir(rig.folder()).filePath("velantrix-panel.png")));
    EXPECT_FALSE(QDir(QDir(rig.home.path()).filePath("config/velantrix")).exists());
}

// A script tells a clean run from a noisy one by standard error alone.
TEST(RenderModes, SuccessfulRunsPrintNothingOnStandardError) {
    RenderRig rig;
    const struct {
        QStringList args;
        bool sessionless;
    } cases[] = {
        {{"--render-stage", "--stdout"}, false},
        {{"--render-stage", "--features", "--stdout"}, false},
        {{"--render-stage", "--idle", "--countdown", "--stdout"}, false},
        {{"--render-panel", "--welcome", "3", "--stdout"}, false},
        {{"--render-panel", "--settings", "--stdout"}, false},
        {{"--render-scene", "--list"}, false},
        {{"--render-stage", "--stdout"}, true},
        {{"--render-panel", "--stdout"}, true},
    };
    for (const auto& c : cases) {
        const ProgramRun r = rig.run(c.args, {.sessionless = c.sessionless});
        const std::string what = c.args.join(' ').toStdString() + (c.sessionless ? " (no session)" : "");
        EXPECT_EQ(r.exitCode, 0) << what;
        EXPECT_FALSE(r.out.isEmpty()) << what;
        EXPECT_EQ(r.err, "") << what;
    }
}

TEST(RenderPanel, DarkUnlessLightAtTwicePointSize) {
    RenderRig rig;
    const ProgramRun dark = rig.run({"--render-panel", "--stdout"});
    const ProgramRun light = rig.run({"--light", "--render-panel", "--stdout"});
    const QImage d = QImage::fromData(dark.out, "PNG"), l = QImage::fromData(light.out, "PNG");
    ASSERT_FALSE(d.isNull());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(d.size(), l.size());
    EXPECT_EQ(d.width() % 2, 0);
    EXPECT_GT(d.width(), 400);
    EXPECT_LT(meanLightness(d) + 0.2, meanLightness(l));
}

QByteArray panel(const RenderRig& rig, QStringList options) {
    options.prepend("--render-panel");
    options.insert(1, "--stdout");
    const ProgramRun r = rig.run(options);
    EXPECT_EQ(r.exitCode, 0) << options.join(' ').toStdString() << r.err.toStdString();
    return r.out;
}

TEST(RenderPanel, ChoosesAndFramesTheViewByTheOptions) {
    RenderRig rig;
    const QByteArray privacy = panel(rig, {"--privacy"}), look = panel(rig, {"--settings"}),
                     welcome = panel(rig, {"--welcome"});
    // The tabs are 460 points wide at any height, the guide its own 560 x 540.
    EXPECT_EQ(pngSize(privacy).value_or(QSize()).width(), 920);
    EXPECT_EQ(pngSize(look).value_or(QSize()).width(), 920);
    EXPECT_EQ(pngSize(welcome), QSize(1120, 1080));
    EXPECT_EQ(panel(rig, {"--welcome", "--settings", "--privacy"}), privacy);
    EXPECT_EQ(panel(rig, {"--welcome", "--settings"}), look);
    EXPECT_EQ(panel(rig, {"--render-stage"}), panel(rig, {})); // the panel mode comes first
    // The tabs' window background is drawn, dark unless --light.
    const QImage dark = QImage::fromData(privacy, "PNG");
    const QImage light = QImage::fromData(panel(rig, {"--privacy", "--light"}), "PNG");
    EXPECT_LT(dark.pixelColor(2, 2).lightness(), 60);
    EXPECT_GT(light.pixelColor(2, 2).lightness(), 200);
}

TEST(RenderPanel, WelcomePageComesFromTheLastArgumentAndIsClamped) {
    RenderRig rig;
    QList<QByteArray> pages;
    for (const char* page : {"0", "1", "2", "3"})
        pages << panel(rig, {"--welcome", page});
    EXPECT_NE(pages[0], pages[1]);
    EXPECT_NE(pages[2], pages[3]);
    const std::pair<QStringList, int> cases[] = {
        {{"--welcome", "+2"}, 2},
        {{"--welcome", "-1"}, 0},
        {{"--welcome", "9"}, 3},
        {{"--welcome", "99999999999999999999999"}, 3},
        {{"--welcome", "2", "--welcomes"}, 0}, // the last argument is no number
    };
    for (const auto& [options, page] : cases)
        EXPECT_EQ(panel(rig, options), pages[page]) << options.join(' ').toStdString();
    // Access decides the permission page; --allowed wins over --denied.
    const QByteArray allowed = panel(rig, {"--welcome", "--allowed", "1"});
    EXPECT_NE(panel(rig, {"--welcome", "--denied", "1"}), allowed);
    EXPECT_EQ(panel(rig, {"--welcome", "--denied", "--allowed", "1"}), allowed);
}

TEST(RenderPanel, FileGoesToAPrivateFolderAndIsReplaced) {
    RenderRig rig;
    const QString expected = QDir(rig.folder()).filePath("velantrix-panel.png") + "\n";
    const ProgramRun first = rig.run({"--render-panel"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(first.out), expected);
    EXPECT_EQ(QFileInfo(rig.folder()).permissions() & 0x0077, 0);
    QFile::resize(QDir(rig.folder()).filePath("velantrix-panel.png"), 3);
    const ProgramRun second = rig.run({"--render-panel"});
    EXPECT_EQ(QString::fromLocal8Bit(second.out), expected);
    QFile f(QDir(rig.folder()).filePath("velantrix-panel.png"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pngSize(f.readAll()));
}

TEST(RenderPanel, RefusesAFolderOthersCouldHavePlanted) {
    RenderRig rig;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), rig.folder()));
    const ProgramRun r = rig.run({"--render-panel"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("write failed: ")) << r.err.toStdString();
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(ProbeTabs, SaysSoWithoutAnXServer) {
    RenderRig rig;
    for (const QString& display : {QString(), QStringLiteral(":4242")}) {
        const ProgramRun r = rig.run({"--probe-tabs"}, {.display = display});
        EXPECT_EQ(r.exitCode, 1) << display.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("probe failed: no X display")) << r.err.toStdString();
    }
}

} // namespace
} // namespace vx::test
