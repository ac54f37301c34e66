#include "platform/sim/SimPlatform.h"
#include "ui/welcome/WelcomePages.h"
#include "ui/welcome/WelcomeTryProgress.h"

#include "controls/Palette.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

StageSource window(int n, QString title = {}) {
    return StageSource::sample(title.isEmpty() ? QStringLiteral("Window %1").arg(n) : title,
                               QStringLiteral("App %1").arg(n), false);
}
StageSource display(int n) {
    return StageSource::sample(QStringLiteral("Screen %1").arg(n), QString(), true);
}
QList<StageSource> windows(int n) {
    QList<StageSource> list;
    for (int i = 1; i <= n; ++i)
        list << window(i);
    return list;
}
QList<StageSource> displays(int n) {
    QList<StageSource> list;
    for (int i = 1; i <= n; ++i)
        list << display(i);
    return list;
}

} // namespace

// A page number from storage or a turn names a page whatever its value.
TEST(WelcomeFlow, PageNumbersAreClampedWhereverAPageIsLookedUp) {
    const struct {
        qint64 stored;
        int page;
        const char* title;
    } cases[] = {{7, 3, "Try it"},         {-2, 0, "Welcome"},       {0, 0, "Welcome"}, {3, 3, "Try it"},
                 {1, 1, "Permission"},     {2, 2, "In a meeting"},   {4, 3, "Try it"},  {-1, 0, "Welcome"},
                 {INT64_MAX, 3, "Try it"}, {INT64_MIN, 0, "Welcome"}};
    for (const auto& c : cases) {
        EXPECT_EQ(clampWelcomePage(c.stored), c.page) << c.stored;
        EXPECT_EQ(welcomePageTitle(c.stored), QString::fromUtf8(c.title)) << c.stored;
    }
    EXPECT_EQ(welcomeStepText(1), "Step 2 of 4: Permission");
    EXPECT_EQ(welcomeStepText(9), "Step 4 of 4: Try it");
    // The content and tint of an out-of-range page are those of the try page.
    WelcomeFacts facts;
    facts.page = 12;
    EXPECT_EQ(welcomePageContent(facts).title, "Try it once");
    EXPECT_EQ(welcomeAccentColor(facts), Palette::brandAmber());
}

TEST(WelcomeFlow, TheTryPageOffersUpToThreeWindowsToppedUpWithDisplays) {
    const struct {
        int windows, displays;
        QStringList offer;
    } cases[] = {{2, 2, {"Window 1", "Window 2"}},
                 {1, 3, {"Window 1", "Screen 1", "Screen 2"}},
                 {0, 2, {"Screen 1", "Screen 2"}},
                 {5, 1, {"Window 1", "Window 2", "Window 3"}},
                 {0, 0, {}}};
    for (const auto& c : cases) {
        QStringList titles;
        for (const auto& s : tryPageSources(windows(c.windows), displays(c.displays)))
            titles << s.title;
        EXPECT_EQ(titles, c.offer) << c.windows << " windows, " << c.displays << " displays";
    }
}

TEST(WelcomeFlow, TryProgressCountsAFirstSourceThenADifferentOne) {
    WelcomeTryProgress p;
    p.noteTriedSource(std::nullopt);
    EXPECT_EQ(p, WelcomeTryProgress{});
    p.noteTriedSource(QStringLiteral("a"));
    EXPECT_TRUE(p.triedFirst);
    EXPECT_EQ(p.firstSourceID, QStringLiteral("a"));
    // Nothing on stage, then the same source again: still waiting for a second one.
    p.noteTriedSource(std::nullopt);
    p.noteTriedSource(QStringLiteral("a"));
    EXPECT_FALSE(p.switchedToSecond);
    EXPECT_TRUE(p.nothingElseToSwitchTo({"a"}));
    EXPECT_TRUE(p.nothingElseToSwitchTo({}));
    EXPECT_FALSE(p.nothingElseToSwitchTo({"a", "b"}));
    p.noteTriedSource(QStringLiteral("b"));
    EXPECT_TRUE(p.tryFinished());
    EXPECT_EQ(p.firstSourceID, QStringLiteral("a"));
    EXPECT_FALSE(p.nothingElseToSwitchTo({"a"}));
    // Nothing tried: never "nothing else", even with nothing offered.
    EXPECT_FALSE(WelcomeTryProgress{}.nothingElseToSwitchTo({}));
}

// The try page's texts, picture and list follow access, the offer, the shortcut and the progress.
TEST(WelcomeFlow, TryPageTextsFollowProgressAccessAndShortcut) {
    using Illustration = WelcomePageContent::Illustration;
    const WelcomeTryProgress none;
    WelcomeTryProgress first;
    first.noteTriedSource(window(1).id);
    WelcomeTryProgress finished = first;
    finished.noteTriedSource(window(2).id);
    const struct {
        bool access;
        WelcomeTryProgress progress;
        int windows;
        QString shortcut;
        QString title;
        QString bodyStart;
        Illustration picture;
        bool done;
        bool keyboardHint;
        int listed;
    } cases[] = {
        {false, none, 2, "Ctrl+Alt+Tab", "Try it once", "Once screen recording is allowed", Illustration::keycaps,
         false, true, 0},
        {false, none, 2, "", "Try it once", "Once screen recording is allowed", Illustration::menuBar, false,
         false, 0},
        {true, none, 2, "Ctrl+Alt+Tab", "Try it once", "Pick one of your windows below", Illustration::keycaps, false,
         false, 2},
        {true, none, 0, "Ctrl+Alt+Tab", "Try it once", "Pick one of your windows below", Illustration::keycaps, false,
         true, 0},
        {true, first, 2, "Ctrl+Alt+Tab", "Now pick a different one below", "Pick a different one.",
         Illustration::keycaps, false, false, 2},
        {true, first, 1, "Ctrl+Alt+Tab", "It's on stage", "There's nothing else open to switch to right now.",
         Illustration::keycaps, true, false, 1},
        {true, finished, 2, "", "That's all there is to it",
         "The stage switched and the share stayed the same.", Illustration::menuBar, false, false, 2},
        // Without access "nothing else" never holds, even when only the tried source is open.
        {false, first, 1, "Ctrl+Alt+Tab", "Now pick a different one below", "Once screen recording is allowed",
         Illustration::keycaps, false, true, 0},
    };
    for (const auto& c : cases) {
        WelcomeFacts facts;
        facts.page = 3;
        facts.accessAllowed = c.access;
        facts.progress = c.progress;
        facts.offer = tryPageSources(windows(c.windows), {});
        facts.shortcutText = c.shortcut;
        const WelcomePageContent page = welcomePageContent(facts);
        SCOPED_TRACE(c.title.toStdString() + " / " + c.bodyStart.toStdString());
        EXPECT_EQ(page.title, c.title);
        EXPECT_TRUE(page.body.startsWith(c.bodyStart)) << page.body.toStdString();
        EXPECT_EQ(page.illustration, c.picture);
        if (c.picture == Illustration::keycaps) EXPECT_EQ(page.keys, (QStringList{"Ctrl", "Alt", "Tab"}));
        EXPECT_EQ(page.done, c.done);
        EXPECT_EQ(page.hint.has_value(), c.keyboardHint);
        if (c.keyboardHint)
            EXPECT_EQ(page.hint->text, "Anywhere on your desktop, press " + c.shortcut +
                                           " to put the window you're in on stage.");
        EXPECT_EQ(page.sources.size(), c.listed);
    }
    WelcomeFacts done;
    done.page = 3;
    done.accessAllowed = true;
    done.progress = first;
    done.offer = {window(1)};
    EXPECT_EQ(welcomeAccentColor(done), Palette::successGreen());
}

TEST(WelcomeFlow, PagesShowTheirTextsForTheLinuxDesktop) {
    WelcomeFacts f;
    f.page = 0;
    WelcomePageContent intro = welcomePageContent(f);
    EXPECT_EQ(intro.title, "Welcome to Velantrix");
    EXPECT_EQ(intro.body,
              "Share one window in your meeting, then choose from the tray icon what it shows. Switch "
              "windows and screens without stopping the share.");
    EXPECT_EQ(intro.hint,
              (WelcomeHint{"eye.slash", "Nobody in the meeting sees anything you didn't put on stage."}));
    EXPECT_FALSE(intro.videoLink); // no video address in this build
    EXPECT_EQ(welcomeAccentColor(f), Palette::brandOrange());

    f.page = 1;
    WelcomePageContent denied = welcomePageContent(f);
    EXPECT_EQ(denied.title, "Allow screen recording");
    EXPECT_TRUE(denied.requestAccessButton);
    EXPECT_FALSE(denied.allowed);
    EXPECT_EQ(denied.hint->symbol, "arrow.clockwise");
    EXPECT_EQ(welcomeAccentColor(f), sRGBColor(0.25, 0.52, 0.96));
    f.accessAllowed = true;
    WelcomePageContent allowed = welcomePageContent(f);
    EXPECT_EQ(allowed.title, "Screen recording is allowed");
    EXPECT_EQ(allowed.body, "That's the only permission Velantrix needs. You're all set for this step.");
    EXPECT_EQ(allowed.hint,
              (WelcomeHint{"lock.shield", "Nothing leaves your computer, and nothing is saved unless "
                                          "you press record."}));
    EXPECT_FALSE(allowed.requestAccessButton);
    EXPECT_EQ(welcomeAccentColor(f), Palette::successGreen());

    f.page = 2;
    WelcomePageContent meeting = welcomePageContent(f);
    EXPECT_EQ(meeting.body,
              "In Zoom, Meet or Teams, share the window called “Velantrix: Share This Window”. In a "
              "browser, choose to share a window, not a tab or your entire screen. Then pick what it "
              "shows from the tray icon; the meeting follows.");
    EXPECT_FALSE(meeting.usageCard);
    f.usageCard = true;
    EXPECT_TRUE(welcomePageContent(f).usageCard);
    EXPECT_EQ(welcomeAccentColor(f), sRGBColor(0.58, 0.38, 0.94));
}
