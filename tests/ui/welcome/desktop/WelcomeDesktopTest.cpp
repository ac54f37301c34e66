// The welcome guide on the test desktop: its picture moves while the guide is on screen, repaints
// only what moves, and stops while the window manager keeps the guide minimised.
#include "controls/Theme.h"
#include "core/AppModel.h"
#include "ui/welcome/HeroParts.h"
#include "ui/welcome/MenuBarHero.h"
#include "ui/welcome/WelcomeView.h"

#include <QDir>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

QString outputFile(const QString& name) {
    const QByteArray bin = qgetenv("VX_BINARY_DIR");
    QDir dir(bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin));
    dir.mkpath("test-output/welcome");
    return dir.filePath("test-output/welcome/" + name);
}

// Pixels that differ between two pictures of the same size, outside `except`.
int changedOutside(const QImage& a, const QImage& b, const QRect& except) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!except.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

} // namespace

TEST(WelcomeOnTheDesktop, ThePictureMovesOnScreenAndStopsWhileTheGuideIsMinimised) {
    DesktopModel rig;
    auto standard = rig.platform.defaults->standard();
    WelcomeView view(rig.model, nullptr, standard, 0, std::nullopt, {});
    view.setWindowTitle(QStringLiteral("Welcome to Velantrix"));
    rig.model.services().theme->attach(&view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString window = QString::number(view.winId());
    xdotool({"windowactivate", "--sync", window});
    settle(300);

    auto* hero = qobject_cast<MenuBarHero*>(view.pageView()->hero());
    ASSERT_TRUE(hero);
    ASSERT_TRUE(hero->animationRunning()) << "the ring around the tray icon does not swing";
    // Two moments of the swing on the real screen: the ring differs, nothing else on the page
    // changes (the menu's turns every 2.2 s may fall between them too).
    auto shot = [&] {
        return view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage first = shot();
    settle(400);
    const QImage second = shot();
    first.save(outputFile("desktop-welcome-swing-1.png"));
    second.save(outputFile("desktop-welcome-swing-2.png"));
    ASSERT_EQ(first.size(), second.size());
    const QPoint origin = hero->mapTo(&view, QPoint());
    const QRect ring = hero->ringRect().toAlignedRect().translated(origin);
    const QRect turn = (hero->stageRect() | hero->rowsRect()).toAlignedRect().translated(origin);
    EXPECT_GT(changedOutside(first, second, QRect()), 0) << "nothing moved on screen";
    EXPECT_EQ(changedOutside(first, second, ring | turn), 0);

    // Minimised by the window manager, the picture stops; back on screen it moves again.
    xdotool({"windowminimize", "--sync", window});
    EXPECT_TRUE(waitUntil([&] { return !hero->animationRunning(); }, 5000))
        << "it kept painting while minimised";
    settle(MenuBarHero::kTick * 1000 + 200);
    EXPECT_EQ(hero->picked(), 0) << "the menu kept turning while minimised";
    xdotool({"windowactivate", "--sync", window});
    EXPECT_TRUE(waitUntil([&] { return hero->animationRunning(); }, 5000)) << "it did not move again";
    settle(MenuBarHero::kTick * 1000 + 200);
    EXPECT_EQ(hero->picked(), 1);

    // Return turns to the permission page; the menu picture goes with its page.
    QPointer<Hero> gone = hero;
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return view.page() == 1; }, 5000));
    EXPECT_FALSE(gone);
}
