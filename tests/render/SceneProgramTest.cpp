#include "RenderRig.h"

#include <QImage>
#include <gtest/gtest.h>
#include <map>

namespace vx::test {
namespace {

const QString kUsage = "usage: --render-scene <name> <frame>, or --render-scene --list\n";

QImage frame(const RenderRig& rig, const QString& scene, int n, QSize size) {
    const ProgramRun r = rig.run({"--render-scene", scene, QString::number(n)});
    const std::string what = (scene + " " + QString::number(n)).toStdString();
    EXPECT_EQ(r.exitCode, 0) << what << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << what << r.err.toStdString();
    EXPECT_EQ(pngSize(r.out), size) << what;
    return QImage::fromData(r.out, "PNG");
}

TEST(RenderScene, ListWinsAndNamesEveryScene) {
    RenderRig rig;
    const QByteArray expected = "spotlight 6\nzoom 6\ndraw 1\ncamera 2\nmine-spotlight 6\n"
                                "mine-spotlight-dark 1\nmine-spotlight-draw 1\nswitcher 2\n";
    for (const QStringList& args :
         {QStringList{"--render-scene", "--list"}, QStringList{"--render-scene", "--all", "--list"},
          QStringList{"--list", "--render-scene", "zoom", "9"}}) {
        const ProgramRun r = rig.run(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_EQ(r.out, expected) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.isEmpty());
    }
    EXPECT_FALSE(QDir(QDir(rig.home.path()).filePath("config/velantrix")).exists());
}

TEST(RenderScene, BadNamesAndFramesGiveTheUsageLine) {
    RenderRig rig;
    const QStringList cases[] = {
        {"--render-scene"},
        {"--render-scene", "spotlight"},
        {"--render-scene", "Spotlight", "0"},
        {"--render-scene", "spotlight", "6"},
        {"--render-scene", "switcher", "-1"},
        {"--render-scene", "draw", "0x"},
        {"--render-scene", "draw", " 0"},
        {"--render-scene", "draw", "99999999999999999999"},
        {"--render-scene", "nothing", "0"},
        {"--render-scene", "0", "draw"},
    };
    for (const QStringList& args : cases) {
        const ProgramRun r = rig.run(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
        EXPECT_EQ(r.err, kUsage) << args.join(' ').toStdString();
    }
    // A sign is allowed, and only the first "--render-scene" counts.
    const ProgramRun signed_ = rig.run({"--render-scene", "draw", "+0", "--render-scene", "x"});
    EXPECT_EQ(signed_.exitCode, 0) << signed_.err.toStdString();
    EXPECT_EQ(pngSize(signed_.out), QSize(1280, 720));
}

TEST(RenderScene, AnOutputThatCannotBeWrittenIsAFailure) {
    RenderRig rig;
    for (const QStringList& args :
         {QStringList{"--render-scene", "--list"}, QStringList{"--render-scene", "draw", "0"}}) {
        const ProgramRun r = rig.run(args, "/dev/full");
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err, "write failed: standard output\n") << args.join(' ').toStdString();
    }
}

TEST(RenderScene, AllIsAStreamOfHeadersAndTheirBytes) {
    RenderRig rig;
    const ProgramRun r = rig.run({"--render-scene", "--all"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList names;
    qsizetype at = 0;
    while (at < r.out.size()) {
        const qsizetype end = r.out.indexOf('\n', at);
        ASSERT_GT(end, at);
        const QList<QByteArray> header = r.out.mid(at, end - at).split(' ');
        ASSERT_EQ(header.size(), 2) << r.out.mid(at, end - at).toStdString();
        bool ok = false;
        const qsizetype length = header[1].toLongLong(&ok);
        ASSERT_TRUE(ok);
        const QByteArray png = r.out.mid(end + 1, length);
        ASSERT_EQ(png.size(), length);
        EXPECT_TRUE(pngSize(png).has_value()) << header[0].toStdString();
        names << QString::fromUtf8(header[0]);
        at = end + 1 + length;
    }
    EXPECT_EQ(at, r.out.size());
    ASSERT_EQ(names.size(), 25);
    EXPECT_EQ(names.first(), "spotlight-0");
    EXPECT_EQ(names[6], "zoom-0");
    EXPECT_EQ(names[13], "camera-0");
    EXPECT_EQ(names.last(), "switcher-1");
}

TEST(RenderScene, FramesShowTheirEffectsWhereTheyBelong) {
    RenderRig rig;
    using Check = bool (*)(QColor);
    const Check brightBar = [](QColor c) { return c.red() > 180 && c.red() > c.blue() + 120; };
    const Check dimmedBar = [](QColor c) { return c.red() > 60 && c.red() < 170 && c.red() > c.blue() + 40; };
    const Check dark = [](QColor c) { return c.lightness() < 40; };
    const Check person = [](QColor c) { return c.lightness() > 200 && std::abs(c.red() - c.blue()) < 10; };
    const Check bubbleBackdrop = [](QColor c) { return c.blue() > c.red() + 20 && c.lightness() < 100; };
    const Check litTile = [](QColor c) { return c.lightness() > 55 && c.lightness() < 80; };
    const Check plainCard = [](QColor c) { return std::abs(c.lightness() - 41) <= 3; };
    const Check ink = nullptr; // the drawing colour within a few pixels
    struct Case {
        const char* scene;
        int frame;
        QPoint at;
        Check check;
        const char* what;
    };
    // (630, 500) is on the last bar of the stage's deck, (1150, 520) inside the camera bubble.
    const Case cases[] = {
        {"spotlight", 0, {630, 500}, dimmedBar, "far from the pointer, dimmed"},
        {"spotlight", 2, {630, 500}, brightBar, "beside the pointer, lit"},
        {"spotlight", 0, {1150, 590}, dark, "no bubble without the camera"},
        {"zoom", 0, {630, 500}, dark, "the lens shows the top left, not the bar"},
        {"draw", 0, {630, 500}, brightBar, "drawing leaves the picture undimmed"},
        {"draw", 0, {64, 284}, ink, "the box's left edge"},
        {"camera", 0, {1150, 520}, bubbleBackdrop, "the person's backdrop above the head"},
        {"camera", 1, {1150, 520}, person, "zoomed in on the person"},
        {"mine-spotlight", 2, {110, 750}, brightBar, "dimmed by 0.2"},
        {"mine-spotlight-dark", 0, {110, 750}, dimmedBar, "dimmed by 0.6"},
        {"mine-spotlight", 2, {80, 360}, dark, "no drawing"},
        {"mine-spotlight-draw", 0, {80, 360}, ink, "the box's left edge"},
        {"switcher", 0, {16 + 130 + 62, 137}, litTile, "the selected second tile"},
        {"switcher", 0, {16 + 260 + 62, 137}, plainCard, "the third tile is not lit"},
        {"switcher", 1, {338, 137}, litTile, "the one match, centred and selected"},
        {"switcher", 1, {208, 137}, plainCard, "no other tile"},
    };
    const auto sizeOf = [](const QString& scene) {
        return scene == "switcher"         ? QSize(676, 180)
               : scene.startsWith("mine-") ? QSize(1600, 900)
                                           : QSize(1280, 720);
    };
    std::map<QString, QImage> frames;
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.scene) + "-" + QString::number(c.frame);
        if (!frames.count(key)) frames[key] = frame(rig, c.scene, c.frame, sizeOf(c.scene));
        const QImage& image = frames[key];
        ASSERT_FALSE(image.isNull()) << key.toStdString();
        const bool ok = c.check ? c.check(image.pixelColor(c.at)) : inkNear(image, c.at);
        EXPECT_TRUE(ok) << key.toStdString() << ": " << c.what << ", got "
                        << image.pixelColor(c.at).name().toStdString();
    }
}

} // namespace
} // namespace vx::test
