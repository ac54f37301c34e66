#include "core/StagedRig.h"

#include "privacy/PrivacyList.h"

using namespace vx;
using namespace vx::test;

namespace {

const QString kHeld = "The picture is held: an app on your privacy list is open and can't be left out yet. "
                      "Close its window, or take the screen off stage.";

CaptureError refused() {
    return CaptureError(CaptureError::Code::Failed, "refused");
}

// A display on stage, then a guarded application ("Secret") starts: the capture does not leave
// it out yet.
struct GuardRig : StagedRig {
    RunningApplication secret;

    GuardRig() {
        model->guarded().addApp("org.secret", "Secret");
        reload();
        showDisplay();
        secret = sim.desktop->addApplication("org.secret", "Secret");
    }
    // Whether the secret's colour reached the stage's picture.
    bool secretShown() const {
        const QImage frame = model->engine().latestFrame();
        return !frame.isNull() && frame.pixelColor(200, 200) == QColor(Qt::red);
    }
    std::uint32_t secretWindow() { return window(secret, "Secret plans", {100, 100, 640, 480}, Qt::red); }
    bool held() const { return model->privacyGuard().held(); }
    std::string status() const { return model->errorMessage().value_or(QString()).toStdString(); }
};

TEST(PrivacyGuardHold, AGuardedWindowMadeWhileADisplayIsOnStageNeverShows) {
    GuardRig rig;
    const auto w = rig.secretWindow();
    rig.sim.desktop->holdOperations(true); // the filter update takes its time
    rig.model->windowCreated(w, rig.secret);
    EXPECT_TRUE(rig.held());
    EXPECT_EQ(rig.sim.desktop->render(*rig.model->engine().filter(), {}).pixelColor(200, 200),
              QColor(Qt::red));
    rig.frames(2); // the stream still shows the window; the stage does not
    EXPECT_FALSE(rig.secretShown());
    rig.sim.desktop->holdOperations(false);
    rig.sim.desktop->releaseOperations();
    pump(10);
    EXPECT_TRUE(rig.model->privacyGuard().filteredPIDs().contains(rig.secret.pid));
    EXPECT_FALSE(rig.held());
    EXPECT_FALSE(rig.model->engine().held());
    EXPECT_EQ(rig.status(), "");
    rig.frames(2);
    EXPECT_FALSE(rig.secretShown());

    // A second window of a process already left out holds nothing.
    rig.model->windowCreated(rig.secretWindow(), rig.secret);
    EXPECT_FALSE(rig.held());
}

TEST(PrivacyGuardHold, AFailingFilterUpdateKeepsTheHoldAndRetriesEachSecond) {
    GuardRig rig;
    rig.secretWindow(); // not announced: the timer's check finds it
    const QSizeF shown = rig.model->engine().latestFrame().size();
    auto failUpdate = [&] { rig.sim.desktop->failNext(SimDesktop::Operation::Filter, refused()); };
    failUpdate();
    rig.tick(); // holds at once, then reloads; the reload lists the secret as hidden, the update fails
    pump(10);
    EXPECT_TRUE(rig.held());
    EXPECT_EQ(rig.status(), kHeld.toStdString());
    EXPECT_TRUE(rig.model->privacyGuard().hiddenPIDs().contains(rig.secret.pid));
    EXPECT_FALSE(rig.model->privacyGuard().filteredPIDs().contains(rig.secret.pid));
    rig.frames(2);
    EXPECT_FALSE(rig.secretShown());

    // A reload that finds the same hidden set still brings the capture in line, and so does the
    // retry a second later; each fails here.
    failUpdate();
    rig.reload();
    EXPECT_TRUE(rig.held());
    failUpdate();
    rig.sim.clock->advance(1.0);
    pump(10);
    EXPECT_TRUE(rig.held());
    EXPECT_EQ(rig.status(), kHeld.toStdString());
    rig.frames(2);
    EXPECT_FALSE(rig.secretShown());

    rig.sim.clock->advance(1.0); // this retry succeeds
    pump(10);
    EXPECT_FALSE(rig.held());
    EXPECT_EQ(rig.status(), "");
    rig.frames(2);
    EXPECT_FALSE(rig.secretShown());
    EXPECT_EQ(rig.model->engine().latestFrame().size(), shown);
}

TEST(PrivacyGuardHold, ASwitchDuringTheHoldShowsNothingThroughTheOldFilter) {
    // The filter update failed, so the running filter still shows the guarded window. The
    // engine's picture is checked: with a cut nothing covers it.
    for (const bool switchFails : {false, true}) {
        SCOPED_TRACE(switchFails ? "the switch fails" : "the switch succeeds");
        GuardRig rig;
        rig.sim.desktop->failNext(SimDesktop::Operation::Filter, refused());
        rig.model->windowCreated(rig.secretWindow(), rig.secret);
        pump(10);
        ASSERT_TRUE(rig.held());
        const auto doc = rig.window(rig.editor, "Doc", {1000, 100, 640, 480}, Qt::green);
        rig.sim.desktop->holdOperations(true);
        if (switchFails) rig.sim.desktop->failNext(SimDesktop::Operation::Filter, refused());
        bool done = false;
        spawn(
            [](AppModel& m, StageSource s, bool* d) -> QCoro::Task<> {
                co_await m.show(s);
                *d = true;
            }(*rig.model, rig.source(doc), &done),
            "show");
        pump(5);
        rig.frames(1); // the new capture is on its way
        EXPECT_FALSE(rig.secretShown());
        rig.sim.desktop->releaseOperations();
        for (int i = 0; i < 20 && !done; ++i)
            pump(2);
        ASSERT_TRUE(done);
        rig.frames(2);
        EXPECT_FALSE(rig.secretShown());
        EXPECT_EQ(rig.held(), switchFails);
        if (!switchFails)
            EXPECT_EQ(rig.model->engine().latestFrame().pixelColor(200, 200), QColor(Qt::green));
    }
}

// The display is shown again; while its capture starts, with a filter made before, a guarded
// application makes its first window. The show does not end the hold that window placed: only a
// filter that leaves the window out does, here the guard's own once its first try has failed.
TEST(PrivacyGuardHold, AGuardedWindowMadeWhileADisplaysShowStartsNeverShows) {
    GuardRig rig;
    rig.sim.desktop->holdOperations(true);
    bool done = false;
    spawn(
        [](AppModel& m, bool* d) -> QCoro::Task<> {
            co_await m.show(StageSource::fromDisplay(CaptureDisplay{1, QRectF(0, 0, 1920, 1080), 1.0, {}}, 0));
            *d = true;
        }(*rig.model, &done),
        "show");
    pump(5);
    rig.model->windowCreated(rig.secretWindow(), rig.secret);
    ASSERT_TRUE(rig.held());
    // The show's configuration and filter apply; the guard's update of the filter waits behind them.
    for (int i = 0; i < 2; ++i) {
        rig.sim.desktop->releaseOperations(true);
        pump(5);
    }
    ASSERT_TRUE(done);
    rig.frames(1);
    EXPECT_FALSE(rig.secretShown());
    rig.sim.desktop->failNext(SimCaptureOperation::Filter, refused());
    rig.sim.desktop->holdOperations(false);
    rig.sim.desktop->releaseOperations();
    pump(10);
    rig.frames(2);
    EXPECT_FALSE(rig.secretShown()) << "the refused update left the show's filter running";
    EXPECT_TRUE(rig.held());
    rig.sim.clock->advance(1.0); // the retry applies
    pump(10);
    rig.frames(2);
    EXPECT_FALSE(rig.secretShown());
    EXPECT_TRUE(rig.model->privacyGuard().filteredPIDs().contains(rig.secret.pid));
    EXPECT_FALSE(rig.held());
}

TEST(PrivacyGuardHold, PausingReleasesTheHoldAndRestoresThePresentersFreeze) {
    GuardRig rig;
    rig.model->setFrozen(true);
    rig.sim.desktop->failNext(SimDesktop::Operation::Filter, refused());
    rig.model->windowCreated(rig.secretWindow(), rig.secret);
    pump(10);
    ASSERT_TRUE(rig.held());
    rig.model->setGuardPaused(true);
    pump(20);
    EXPECT_FALSE(rig.held());
    EXPECT_TRUE(rig.model->engine().held());
    EXPECT_EQ(rig.status(), "");
}

TEST(PrivacyGuardHold, LaunchNoticesHoldOnlyForAGuardedAppOverADisplay) {
    GuardRig rig;
    rig.model->appWillLaunch(rig.editor);
    EXPECT_FALSE(rig.held());
    rig.model->appWillLaunch(rig.secret);
    EXPECT_TRUE(rig.held());
    rig.model->appDidLaunch(rig.secret); // reloads, and with nothing guarded on screen lets go
    pump(20);
    EXPECT_FALSE(rig.held());

    rig.showWindow();
    rig.model->appWillLaunch(rig.secret);
    rig.model->windowCreated(rig.secretWindow(), rig.secret);
    EXPECT_FALSE(rig.held());
}

TEST(PrivacyGuard, AGuardedWindowOnStageIsTakenOffWhenItsAppIsListed) {
    StagedRig rig;
    const auto w = rig.window(rig.mail, "Inbox");
    await(rig.model->show(rig.source(w)));
    rig.model->guarded().addApp("org.mail", "Mail");
    rig.reload();
    EXPECT_FALSE(rig.model->current());
    EXPECT_EQ(rig.model->errorMessage(), QString("Mail is on your privacy list, so it was taken off stage."));
}

TEST(PrivacyGuard, TheDisplayFilterLeavesOutUsHiddenAppsNewcomersAndInQuietModeBanners) {
    StagedRig rig;
    const CaptureDisplay display{1, QRectF(0, 0, 1920, 1080), 1.0, {}};
    auto excluded = [&] {
        QSet<qint64> pids;
        const ContentFilter filter = rig.model->displayFilter(display);
        for (const auto& app : filter.excludedApplications())
            pids.insert(app.pid);
        return pids;
    };
    const qint64 own = rig.sim.desktop->ownPid();
    EXPECT_EQ(excluded(), QSet<qint64>{own}); // before any listing too

    const auto banners = rig.sim.desktop->addApplication("COM.APPLE.NotificationCenterUI", "Banners");
    rig.window(banners, "Banner", {1500, 20, 300, 80});
    const auto secret = rig.sim.desktop->addApplication("org.secret", "Secret");
    rig.window(secret, "Secret plans");
    rig.model->guarded().addApp("org.secret", "Secret");
    rig.model->guarded().addApp("org.later", "Later");
    rig.reload();
    EXPECT_EQ(excluded(), (QSet<qint64>{own, secret.pid}));
    const auto later = rig.sim.desktop->addApplication("org.later", "Later");
    rig.model->windowCreated(rig.window(later, "Later"), later);
    EXPECT_EQ(excluded(), (QSet<qint64>{own, secret.pid, later.pid}));
    rig.model->settings().setQuietOn(true);
    EXPECT_EQ(excluded(), (QSet<qint64>{own, secret.pid, later.pid, banners.pid}));
}

TEST(PrivacyGuard, LettingAnEntryOnStageFromAPauseResumesTheGuardForTheRest) {
    GuardRig rig;
    rig.model->setGuardPaused(true);
    pump(20);
    rig.model->setMuted("app:org.secret", true);
    EXPECT_FALSE(rig.model->guardPaused());
    EXPECT_EQ(rig.model->mutedPrivacy(), QSet<QString>{"app:org.secret"});
    rig.secretWindow();
    pump(20);
    EXPECT_FALSE(rig.model->privacyGuard().filteredPIDs().contains(rig.secret.pid));
    rig.model->setMuted("app:org.secret", false);
    pump(20);
    EXPECT_TRUE(rig.model->privacyGuard().filteredPIDs().contains(rig.secret.pid));
}

TEST(PrivacyGuard, SettingThePauseToWhatItIsChangesNothing) {
    GuardRig rig;
    auto reloads = [&] {
        pump(20);
        return rig.sim.desktop->calls.count("content");
    };
    const auto before = reloads();
    rig.model->setGuardPaused(false);
    EXPECT_EQ(reloads(), before);
    rig.model->setGuardPaused(true);
    EXPECT_EQ(reloads(), before + 1);
    rig.model->setGuardPaused(true);
    EXPECT_EQ(reloads(), before + 1);
}

// --- private sites ---------------------------------------------------------------------------------------

struct SiteRig : StagedRig {
    RunningApplication browser = sim.desktop->addApplication("firefox", "Firefox");
    SiteRig() {
        model->settings().setPrivateBadgeOn(true);
        model->guarded().addSite("Gmail");
        model->guarded().addSite("Slack");
        pump(5);
    }
    bool veiled() const { return model->privacyGuard().siteHidden(); }
    std::string status() const { return model->errorMessage().value_or(QString()).toStdString(); }
};

TEST(PrivacyGuardSites, APrivateTabOnStageVeilsAndBadgesUntilTheTabChanges) {
    SiteRig rig;
    const auto w = rig.window(rig.browser, "Inbox (3) - Gmail — Mozilla Firefox");
    await(rig.model->show(rig.source(w)));
    rig.tick(); // the show's own line went; the next look brings the tab's back
    EXPECT_TRUE(rig.veiled());
    EXPECT_EQ(rig.view.veil().text()->first, "Private tab");
    EXPECT_EQ(rig.status(), "A Gmail tab is private, so the stage is blurred. Switch tabs to show it again.");
    ASSERT_TRUE(rig.model->privateBadge().lastShown);
    EXPECT_EQ(rig.model->privateBadge().lastShown->windowID, w);
    EXPECT_EQ(rig.model->privateBadge().lastShown->text, "Gmail is on your privacy list");

    // Another private site keeps the first one's line; repeated checks badge once.
    const int badges = rig.model->privateBadge().number;
    rig.sim.desktop->setTitle(w, "general | Slack");
    rig.tick();
    EXPECT_TRUE(rig.veiled());
    EXPECT_EQ(rig.status(), "A Gmail tab is private, so the stage is blurred. Switch tabs to show it again.");
    EXPECT_EQ(rig.model->privateBadge().number, badges);

    rig.sim.desktop->setTitle(w, "Weather - Mozilla Firefox");
    rig.tick();
    EXPECT_FALSE(rig.veiled());
    EXPECT_FALSE(rig.view.veil().text());
    EXPECT_EQ(rig.status(), "");
    EXPECT_FALSE(rig.model->privateBadge().visible);
}

TEST(PrivacyGuardSites, AnyBrowserWindowMeetingTheDisplayCounts) {
    struct Case {
        const char* what;
        QRectF frame;
        const char* title;
        bool covered;
        bool veils;
    } cases[] = {
        {"in front", {100, 100, 640, 480}, "Inbox - Gmail", false, true},
        {"covered by another window", {100, 100, 640, 480}, "Inbox - Gmail", true, true},
        {"beyond the display", {2100, 100, 640, 480}, "Inbox - Gmail", false, false},
        {"a harmless tab", {100, 100, 640, 480}, "Weather", false, false},
        {"ending in a direction mark", {100, 100, 640, 480}, "Inbox - Gmail\u200F", false, true},
    };
    for (const Case& c : cases) {
        SiteRig rig;
        rig.window(rig.browser, c.title, c.frame);
        if (c.covered) rig.window(rig.editor, "Doc", c.frame);
        rig.showDisplay();
        rig.tick();
        EXPECT_EQ(rig.veiled(), c.veils) << c.what;
    }
}

TEST(PrivacyGuardSites, TheVeilEndsOnlyItsOwnLineAndMutedSitesAreLetThrough) {
    SiteRig rig;
    const auto w = rig.window(rig.browser, "Inbox - Gmail");
    rig.showDisplay();
    rig.tick();
    ASSERT_TRUE(rig.veiled());
    rig.model->setErrorMessage(QString("Something else"));
    rig.model->setMuted("site:Gmail", true);
    EXPECT_FALSE(rig.veiled());
    EXPECT_EQ(rig.status(), "Something else");
    rig.model->setMuted("site:Gmail", false);
    EXPECT_TRUE(rig.veiled());
    rig.sim.desktop->removeWindow(w);
    rig.tick();
    EXPECT_FALSE(rig.veiled());
}

TEST(PrivacyGuardSites, ASiteWhosePatternCannotBeUsedIsNamedAndGuardsItsName) {
    SiteRig rig;
    rig.model->guarded().setSites({GuardedSite{"Acme Portal", "(", "globe"}});
    rig.tick();
    EXPECT_EQ(rig.status(),
              "The private site \u201cAcme Portal\u201d has a pattern that can't be used, so only its "
              "name is matched. Fix it in the privacy settings.");
    EXPECT_EQ(rig.model->privacyGuard().unusableSites(), QStringList{"Acme Portal"});
    const auto w = rig.window(rig.browser, "Acme Portal - Home");
    await(rig.model->show(rig.source(w)));
    EXPECT_TRUE(rig.veiled());
}

TEST(PrivacyGuardSites, APatternThatGivesUpVeilsAndIsNamed) {
    SiteRig rig;
    rig.model->guarded().setSites({GuardedSite{"Webmail", "(a|aa)+$|- Gmail$", "globe"}});
    rig.window(rig.browser, QString(40, 'a') + "! Inbox - Gmail");
    rig.showDisplay();
    rig.tick();
    EXPECT_TRUE(rig.veiled());
    const std::string named =
        "The private site \u201cWebmail\u201d has a pattern that takes too long to check, so "
        "tabs it can't check are kept off stage. Fix it in the privacy settings.";
    EXPECT_EQ(rig.status(), named);
    EXPECT_EQ(rig.model->privacyGuard().tooCostlySites(), QStringList{"Webmail"});
    // The show of another source clears the line; the veil's line names the pattern again.
    rig.model->setErrorMessage(std::nullopt);
    rig.tick();
    EXPECT_TRUE(rig.veiled());
    EXPECT_EQ(rig.status(), named);
}

TEST(PrivacyGuardSites, AddingASiteRefusesEmptyInvalidAndListedNames) {
    SiteRig rig;
    auto names = [&] {
        QStringList out;
        for (const auto& s : rig.model->guarded().sites())
            out << s.name;
        return out;
    };
    rig.model->addPrivateSite(GuardedSite{"", "x", "globe"});
    rig.model->addPrivateSite(GuardedSite{"Broken", "(", "globe"});
    rig.model->addPrivateSite(GuardedSite{"GMAIL", "x", "globe"});
    EXPECT_EQ(names(), (QStringList{"Gmail", "Slack"}));
    rig.model->addPrivateSite(GuardedSite{"Acme", "Acme$", "globe"});
    EXPECT_EQ(names(), (QStringList{"Acme", "Gmail", "Slack"}));
}

} // namespace
