#include "core/AppModel.h"
#include "base/Async.h"
#include "privacy/PrivacyList.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"
#include "stage/overlays/OverlayView.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"
#include "support/DisplayCapture.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

// A share of the stage above this means the colour shows there.
constexpr double kShows = 0.005;

// The stage model with the stage window in the top left corner, clear of the test's windows (a
// grab of the window's rectangle would otherwise show whatever covers it), and the first
// display on stage.
struct GuardedDisplay {
    DesktopModel rig{/*uncoverStage=*/true};
    AppModel& model = rig.model;

    GuardedDisplay() {
        model.stage()->window->setGeometry(0, 0, 640, 360);
        model.guarded().addApp("GuardedTerm", "Guarded Term");
    }
    QImage stagePicture() const {
        return model.stage()->window->screen()->grabWindow(model.stage()->window->winId()).toImage();
    }
    void showDisplay(const QColor& visible) {
        await(model.reloadSources());
        ASSERT_FALSE(model.displaySources().isEmpty());
        await(model.show(model.displaySources().front()));
        ASSERT_TRUE(waitUntil([&] { return colourShare(stagePicture(), visible, Area::whole) > kShows; }))
            << "the display never reached the stage window";
    }
    // The largest share of `colour` the stage window showed while `ms` passed.
    double mostOf(const QColor& colour, int ms) const {
        return most([&](const QImage& picture) { return colourShare(picture, colour, Area::whole); }, ms);
    }
    // The largest value `measure` gave the stage window's picture while `ms` passed.
    double most(const std::function<double(const QImage&)>& measure, int ms) const {
        double most = 0;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            most = std::max(most, measure(stagePicture()));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return most;
    }
};

TEST(PrivacyOnTheDesktop, AGuardedAppOnASharedDisplayNeverShows) {
    Xterm plain("Plain Term", {.geometry = "40x12+900+100", .colour = "blue"});
    Xterm guarded("Guarded Term",
                  {.geometry = "40x12+900+500", .colour = "red", .windowClass = "GuardedTerm"});
    ASSERT_TRUE(plain.ok() && guarded.ok());
    GuardedDisplay stage;
    stage.showDisplay(Qt::blue);
    EXPECT_LT(stage.mostOf(Qt::red, 1500), kShows);
    EXPECT_EQ(stage.rig.status(), "");
}

TEST(PrivacyOnTheDesktop, AGuardedAppStartedWhileADisplayIsOnStageNeverShowsAFrame) {
    Xterm plain("Plain Term", {.geometry = "40x12+900+100", .colour = "blue"});
    GuardedDisplay stage;
    stage.showDisplay(Qt::blue);

    Xterm guarded(
        "Guarded Term",
        {.geometry = "40x12+900+500", .colour = "red", .windowClass = "GuardedTerm", .focus = false});
    EXPECT_LT(stage.mostOf(Qt::red, 3000), kShows);
    ASSERT_TRUE(succeeds("xdotool", {"search", "--sync", "--name", "^Guarded Term$"})) << "it never opened";
    // The picture moves again: the capture leaves the new process out.
    EXPECT_TRUE(waitUntil([&] { return !stage.model.privacyGuard().held(); }, 5000));
    EXPECT_EQ(stage.rig.status(), "");
    Xterm later("Later Term", {.geometry = "40x12+1400+100", .colour = "green"});
    EXPECT_TRUE(waitUntil([&] { return colourShare(stage.stagePicture(), Qt::green, Area::whole) > kShows; }))
        << "the stage stayed still";
}

// A guarded window over the shared one, and switches with the cut from that window to the display
// and back: no picture on stage ever holds a pixel of the guarded window, while our own overlays
// move and grow between the two sources.
TEST(PrivacyOnTheDesktop, CutsBetweenAWindowAndTheDisplayNeverShowAGuardedWindowOverIt) {
    Xterm grey("Grey Term", {.geometry = "80x24+60+600", .colour = "#d3d3d3"});
    Xterm guarded("Guarded Term", {.geometry = "70x20+1140+500", .colour = "#00ff00", .windowClass = "GuardedTerm"});
    Xterm blue("Blue Term", {.geometry = "80x24+1200+600", .colour = "blue"});
    ASSERT_TRUE(grey.ok() && blue.ok() && guarded.ok());
    GuardedDisplay stage;
    stage.model.settings().setTransition(StageSettings::Transition::cut);
    stage.showDisplay(Qt::blue);
    std::optional<StageSource> window;
    for (const StageSource& s : stage.model.windowSources())
        if (s.title == "Blue Term") window = s;
    ASSERT_TRUE(window);
    // Every pixel, near the guarded colour: the stage shrinks what it shows.
    auto greenPixels = [](const QImage& stagePicture) {
        const QImage picture = stagePicture.convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                n += qRed(line[x]) < 60 && qGreen(line[x]) > 200 && qBlue(line[x]) < 60;
        }
        return double(n);
    };
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(succeeds("xdotool", {"windowraise", guarded.window()}));
        spawn(stage.model.show(*window), "to the window");
        EXPECT_EQ(stage.most(greenPixels, 700), 0) << "to the window";
        spawn(stage.model.show(stage.model.displaySources().front()), "to the display");
        EXPECT_EQ(stage.most(greenPixels, 700), 0) << "to the display";
    }
}

TEST(PrivacyOnTheDesktop, APrivateTabVeilsTheStageAndIsBadgedUntilItCloses) {
    Xterm plain("Plain Term", {.geometry = "40x12+900+100", .colour = "blue"});
    GuardedDisplay stage;
    stage.model.settings().setPrivateBadgeOn(true);
    stage.model.guarded().addSite("Gmail");
    stage.showDisplay(Qt::blue);

    auto browser = std::make_unique<Xterm>(
        "Inbox - Gmail",
        Xterm::Options{.geometry = "60x20+900+400", .colour = "green", .windowClass = "firefox"});
    ASSERT_TRUE(browser->ok());
    const QPoint centre = browser->centre();
    ASSERT_TRUE(waitUntil([&] { return stage.model.privacyGuard().siteHidden(); }, 5000)) << "never veiled";
    ASSERT_TRUE(stage.model.stageView()->veil().text());
    EXPECT_EQ(stage.model.stageView()->veil().text()->first, "Private tab");
    EXPECT_EQ(stage.rig.status(),
              "A Gmail tab is private, so the stage is blurred. Switch tabs to show it again.");

    // The badge stands over the browser window, on the presenter's screen only.
    PrivateBadge& badge = stage.model.privateBadge();
    ASSERT_TRUE(
        waitUntil([&] { return badge.visible && badge.window.view() && badge.window.view()->isVisible(); }));
    const QRect badgeFrame = badge.window.view()->geometry();
    EXPECT_LT(std::abs(badgeFrame.center().x() - centre.x()), 4);
    settle(400); // faded in
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_LT(screen.pixelColor(badgeFrame.center()).lightness(), 60) << "the dark badge is not on screen";
    // Our own display captures leave it out: there the browser window shows.
    const QImage captured = captureDisplay();
    ASSERT_FALSE(captured.isNull());
    EXPECT_EQ(captured.pixelColor(badgeFrame.center()), QColor(Qt::green));

    // Blurred: no crisp blue any more.
    EXPECT_TRUE(
        waitUntil([&] { return colourShare(stage.stagePicture(), Qt::blue, Area::whole) < kShows; }, 3000));

    browser.reset();
    EXPECT_TRUE(waitUntil([&] { return !stage.model.privacyGuard().siteHidden(); }, 5000))
        << "the veil stayed";
    EXPECT_FALSE(stage.model.stageView()->veil().text());
    EXPECT_FALSE(badge.visible);
    EXPECT_EQ(stage.rig.status(), "");
    EXPECT_TRUE(waitUntil([&] { return colourShare(stage.stagePicture(), Qt::blue, Area::whole) > kShows; }));
}

// A browser window in front of the display on stage, with a title that the guard must still
// recognise: longer than a title used to be kept, ending in an invisible direction mark, or one
// on which the site's pattern gives up.
TEST(PrivacyOnTheDesktop, HardTitlesStillVeilTheStage) {
    const QString tabLine = "A Gmail tab is private, so the stage is blurred. Switch tabs to show it again.";
    const struct Case {
        const char* what;
        QString title;
        std::optional<GuardedSite> site; // else the Gmail preset
        QString status;
    } cases[] = {
        {"a 568-character mail title", "Re: " + QString(539, 'x') + " - me@example.com - Gmail", {}, tabLine},
        {"a direction mark at the end", QString::fromUtf8("Inbox - Gmail\u200F"), {}, tabLine},
        {"a pattern that gives up", QString(40, 'a') + "! Inbox - Gmail",
         GuardedSite{"Webmail", "(a|aa)+$|- Gmail$", "globe"},
         "The private site \u201cWebmail\u201d has a pattern that takes too long to check, so tabs it "
         "can't check are kept off stage. Fix it in the privacy settings."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Xterm plain("Plain Term", {.geometry = "40x12+900+100", .colour = "blue"});
        GuardedDisplay stage;
        if (c.site)
            stage.model.addPrivateSite(*c.site);
        else
            stage.model.guarded().addSite("Gmail");
        stage.showDisplay(Qt::blue);

        Xterm browser("Loading", {.geometry = "60x20+900+400",
                                  .colour = "green",
                                  .windowClass = "firefox",
                                  .command = {"sleep", "600"}});
        ASSERT_TRUE(browser.ok());
        settle(500);
        ASSERT_FALSE(stage.model.privacyGuard().siteHidden()) << "veiled before the tab was private";
        ASSERT_TRUE(succeeds("wmctrl", {"-i", "-r", browser.window(), "-N", c.title}));

        const bool veiled = waitUntil([&] { return stage.model.privacyGuard().siteHidden(); }, 5000);
        EXPECT_TRUE(veiled) << "never veiled";
        if (!veiled) continue;
        EXPECT_EQ(stage.model.stageView()->veil().text()->first, "Private tab");
        EXPECT_EQ(stage.rig.status(), c.status.toStdString());
        // What the audience sees: the display blurred, no crisp blue left.
        EXPECT_TRUE(waitUntil(
            [&] { return colourShare(stage.stagePicture(), Qt::blue, Area::whole) < kShows; }, 3000));
    }
}

} // namespace
