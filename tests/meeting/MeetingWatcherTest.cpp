#include "meeting/MeetingPromptView.h"
#include "meeting/MeetingWatcher.h"
#include "controls/InkText.h"
#include "platform/sim/SimPlatform.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// A watcher on the scripted desktop, polling on a stepped clock.
struct Rig {
    SimPlatform sim;
    MeetingWatcher watcher{sim.platform()};

    Rig() { watcher.start(); }
    void run(const QString& appId) { sim.desktop->addApplication(appId, appId); }
    void browse(const QString& title, const QString& browser = QStringLiteral("firefox")) {
        sim.desktop->addWindow(sim.desktop->addApplication(browser, browser), title, QRectF(0, 0, 800, 600));
    }
    void mic(bool on) { sim.microphoneUse->setInUse(on); }
    void poll() { sim.clock->advance(MeetingWatcher::kPollInterval); }
    // Starts the microphone and lets one poll see it.
    void callStarts() {
        mic(true);
        poll();
    }
    void callEnds() {
        mic(false);
        poll();
    }
    bool tipUp() {
        QWidget* panel = watcher.prompt().panel();
        return panel && panel->isVisible();
    }
    // The tip's heading, empty while it is down.
    QString heading() {
        if (!tipUp()) return {};
        return watcher.prompt().view()->findChildren<InkText*>().value(0)->text();
    }
};

} // namespace

TEST(MeetingWatcher, NamesTheMeetingInSight) {
    struct Case {
        const char* what;
        QStringList apps;
        QStringList pages; // titles of browser windows
        QString meeting;   // empty: none
    };
    const Case cases[] = {
        {"applications before pages", {"us.zoom.xos"}, {"Meet - abc-defg-hij - Google Chrome"}, "Zoom"},
        {"table order", {"com.cisco.webexmeetingsapp", "com.microsoft.teams"}, {}, "Teams"},
        {"a Linux id, any letter case", {"US.Zoom.Zoom"}, {}, "Zoom"},
        {"a page in any letter case", {}, {"MEET - abc-defg-hij - Mozilla Firefox"}, "Google Meet"},
        {"page table order", {}, {"Zoom Meeting", "Chat | Microsoft Teams"}, "Teams"},
        {"an unmatched page", {}, {"Meeting notes - Docs"}, ""},
        {"nothing running", {"org.gnome.Nautilus"}, {}, ""},
    };
    for (const Case& c : cases) {
        Rig rig;
        for (const QString& app : c.apps)
            rig.run(app);
        for (const QString& title : c.pages)
            rig.browse(title);
        EXPECT_EQ(rig.watcher.meetingInSight().value_or(QString()), c.meeting) << c.what;
    }

    // A meeting title in a window that is not a browser's counts for nothing.
    Rig rig;
    rig.browse(QStringLiteral("Meet - abc-defg-hij"), QStringLiteral("xterm"));
    EXPECT_FALSE(rig.watcher.meetingInSight());
}

TEST(MeetingWatcher, OffersOneTipWhenACallStartsAndHidesItWhenTheMicrophoneStops) {
    Rig rig;
    rig.browse(QStringLiteral("Meet - abc-defg-hij - Google Chrome"));
    rig.poll();
    EXPECT_FALSE(rig.tipUp());

    rig.callStarts();
    EXPECT_EQ(rig.heading(), QStringLiteral("Sharing Google Meet today?"));
    EXPECT_TRUE(rig.watcher.prompt().isShown());
    rig.poll();
    EXPECT_TRUE(rig.tipUp());

    // Released: gone within one poll and the fade.
    rig.mic(false);
    rig.sim.clock->advance(MeetingWatcher::kPollInterval + MeetingPrompt::kFadeOut);
    EXPECT_FALSE(rig.tipUp());
    EXPECT_FALSE(rig.watcher.micLive());
}

TEST(MeetingWatcher, WaitsTwentyMinutesBetweenTips) {
    Rig rig;
    rig.run(QStringLiteral("zoom"));
    rig.callStarts();
    ASSERT_TRUE(rig.tipUp());
    const double shownAt = rig.sim.clock->now();
    rig.callEnds();

    // Exactly at the end of the quiet time is still too early.
    rig.sim.clock->advance(shownAt + MeetingWatcher::kQuietTime - MeetingWatcher::kPollInterval -
                           rig.sim.clock->now());
    rig.callStarts();
    EXPECT_DOUBLE_EQ(rig.sim.clock->now(), shownAt + MeetingWatcher::kQuietTime);
    EXPECT_FALSE(rig.tipUp());

    rig.callEnds();
    rig.callStarts();
    EXPECT_TRUE(rig.tipUp());
}

TEST(MeetingWatcher, DecidesOnlyWhenTheMicrophoneStarts) {
    Rig rig;
    bool allowed = false;
    rig.watcher.allowed = [&] { return allowed; };
    rig.run(QStringLiteral("zoom"));

    // Not allowed then (captions, a recording, the setting off): nothing for this call, and no
    // quiet time starts.
    rig.callStarts();
    allowed = true;
    rig.poll();
    EXPECT_FALSE(rig.tipUp());
    rig.callEnds();
    rig.callStarts();
    EXPECT_TRUE(rig.tipUp());
}

TEST(MeetingWatcher, AMeetingOpenedDuringTheCallWaitsForTheNextOne) {
    Rig rig;
    rig.callStarts();
    rig.run(QStringLiteral("zoom"));
    rig.poll();
    EXPECT_FALSE(rig.tipUp());
    rig.callEnds();
    rig.callStarts();
    EXPECT_TRUE(rig.tipUp());
}

TEST(MeetingWatcher, ATipDismissedOrTimedOutStaysDownForTheCall) {
    for (const bool dismiss : {true, false}) {
        Rig rig;
        rig.run(QStringLiteral("zoom"));
        rig.callStarts();
        ASSERT_TRUE(rig.tipUp());
        if (dismiss)
            rig.watcher.prompt().view()->dismissButton()->click();
        else
            rig.sim.clock->advance(MeetingPrompt::kAutoHide);
        rig.sim.clock->advance(MeetingPrompt::kFadeOut);
        EXPECT_FALSE(rig.tipUp()) << dismiss;
        rig.poll();
        EXPECT_FALSE(rig.tipUp()) << dismiss;
    }
}

TEST(MeetingWatcher, PutItFirstRunsTheLatestActionAndHidesTheTip) {
    Rig rig;
    int first = 0, latest = 0;
    rig.watcher.onPutFirst = [&] { ++first; };
    rig.run(QStringLiteral("zoom"));
    rig.callStarts();
    rig.watcher.onPutFirst = [&] { ++latest; };
    rig.watcher.prompt().view()->putFirstButton()->click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(latest, 1);
    rig.sim.clock->advance(MeetingPrompt::kFadeOut);
    EXPECT_FALSE(rig.tipUp());
}

TEST(MeetingPrompt, ShowsInTheTopRightCornerAndFadesIn) {
    SimPlatform sim;
    MeetingPrompt prompt(sim.clock);
    prompt.show(QStringLiteral("Zoom"));
    QWidget* panel = prompt.panel();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Velantrix Meeting Tip (not for sharing)"));
    EXPECT_EQ(panel->width(), MeetingPromptView::kWidth);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel->x() + panel->width(), area.x() + area.width() - 16);
    EXPECT_EQ(panel->y(), area.y() + 12);
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 0.0);
    sim.clock->advance(MeetingPrompt::kFadeIn);
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
}

TEST(MeetingPrompt, ShowingAgainRestartsItsTimeAndOutlivesAFadeOut) {
    SimPlatform sim;
    MeetingPrompt prompt(sim.clock);
    prompt.show(QStringLiteral("Zoom"));
    sim.clock->advance(15);
    // Shown again halfway through fading out: the old fade's end must not take it down.
    prompt.hide();
    sim.clock->advance(0.1);
    prompt.show(QStringLiteral("Teams"));
    sim.clock->advance(MeetingPrompt::kAutoHide - 1);
    EXPECT_TRUE(prompt.panel()->isVisible());
    EXPECT_TRUE(prompt.isShown());
    sim.clock->advance(1 + MeetingPrompt::kFadeOut);
    EXPECT_FALSE(prompt.panel()->isVisible());
}
