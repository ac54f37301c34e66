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
        // Views not in this build fail on standard error, with nothing on standard output.
        {{"--render-panel", "--stdout", "--privacy"}, 1, false, "--privacy"},
        {{"--render-panel", "--settings"}, 1, false, "--settings"},
        {{"--render-panel", "--welcome", "2"}, 1, false, "--welcome"},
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
            EXPECT_FALSE(r.err.contains("failed")) << what << r.err.toStdString();
    }
    // --stdout writes no file, and no run touches the presenter's settings.
    EXPECT_FALSE(QFile::exists(QDir(rig.folder()).filePath("velantrix-panel.png")));
    EXPECT_FALSE(QDir(QDir(rig.home.path()).filePath("config/velantrix")).exists());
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

} // namespace
} // namespace vx::test
