#include "core/StagedRig.h"

#include "privacy/PrivateBadge.h"
#include "stage/StageWindowController.h"

using namespace vx;
using namespace vx::test;

namespace {

const QString kNothingShared =
    QStringLiteral(" is private, so nothing is shared. Switch to another window to share it.");

// A staged model that hears application activations, as start() wires it.
struct FollowRig : StagedRig {
    FollowRig() {
        QObject::connect(sim.desktop.get(), &Workspace::applicationActivated, model.get(),
                         &AppModel::appActivated);
    }
    AppModel& m() { return *model; }
    // Lets a started follow task wait its 0.15 s and finish.
    void settle() {
        pump();
        sim.clock->advance(0.16);
        pump(20);
        frames(2);
    }
    void activate(std::uint32_t window) {
        sim.desktop->activate(window);
        settle();
    }
    void followOn() {
        model->toggleFollow();
        settle();
    }
    // The timer's look at the front window, `after` seconds after the previous one.
    void check(double after) {
        sim.clock->advance(after);
        model->checkFollow();
    }
    QString idOf(std::uint32_t window) const { return QStringLiteral("window-%1").arg(window); }
    int contentRequests() const { return int(sim.desktop->calls.filter("content").size()); }
};

} // namespace

TEST(FollowFocus, TheActivatedApplicationsWindowFollowsButMeetingsAndVelantrixDoNot) {
    FollowRig rig;
    AppModel& m = rig.m();
    const auto a = rig.window(rig.editor, "Doc");
    rig.sim.desktop->activate(a);
    m.setErrorMessage(QStringLiteral("old"));
    rig.followOn();
    EXPECT_TRUE(m.following());
    EXPECT_FALSE(m.errorMessage());
    ASSERT_TRUE(m.current());
    EXPECT_EQ(m.current()->id, rig.idOf(a));
    EXPECT_FALSE(m.followFocus().taskRunning());

    const auto b = rig.window(rig.mail, "Inbox");
    rig.activate(b);
    ASSERT_TRUE(m.current());
    EXPECT_EQ(m.current()->id, rig.idOf(b));
    EXPECT_TRUE(m.following()); // a show from follow focus keeps it on

    // Meeting applications (under either platform's id) and our own windows are never followed.
    const auto zoom = rig.sim.desktop->addApplication("us.zoom.Zoom", "Zoom");
    const auto teams = rig.sim.desktop->addApplication("com.microsoft.teams2", "Teams");
    for (const auto& app : {zoom, teams, rig.sim.desktop->ownApplication()}) {
        SCOPED_TRACE(app.name.toStdString());
        rig.activate(rig.window(app, "Call"));
        rig.check(0.5);
        rig.settle();
        EXPECT_EQ(m.current()->id, rig.idOf(b));
    }

    // Turning it off takes the source off.
    m.toggleFollow();
    rig.settle();
    rig.sim.clock->advance(2);
    pump(20);
    EXPECT_FALSE(m.following());
    EXPECT_FALSE(m.current());
}

TEST(FollowFocus, AnotherWindowOfTheSameApplicationFollowsOnTheTimerAtMostEvery0_4s) {
    FollowRig rig;
    AppModel& m = rig.m();
    const auto a = rig.window(rig.editor, "One");
    const auto b = rig.window(rig.editor, "Two");
    rig.sim.desktop->activate(a);
    rig.followOn();
    ASSERT_EQ(m.current()->id, rig.idOf(a));

    rig.check(0);                 // a look that finds the window on stage in front
    rig.sim.desktop->activate(b); // same application: no activation notice
    rig.check(0.4);
    EXPECT_FALSE(m.followFocus().taskRunning());
    rig.check(0.01);
    ASSERT_TRUE(m.followFocus().taskRunning());
    rig.check(0.1); // one task at a time: the timer starts none while it waits
    rig.sim.clock->advance(0.04);
    pump(20);
    EXPECT_EQ(m.current()->id, rig.idOf(a)); // still inside the 0.15 s wait
    rig.settle();
    EXPECT_EQ(m.current()->id, rig.idOf(b));
    EXPECT_FALSE(m.followFocus().taskRunning());

    // Back in front of the window on stage or one of its companions: nothing starts.
    const auto c = rig.window(rig.editor, "Palette");
    m.setCompanions({c});
    for (auto w : {b, c}) {
        rig.sim.desktop->activate(w);
        rig.check(0.5);
        EXPECT_FALSE(m.followFocus().taskRunning());
    }
}

TEST(FollowFocus, AGuardedApplicationVeilsAndBadgesAndOnlyAnEmptyStageExplains) {
    for (const bool onStage : {true, false}) {
        SCOPED_TRACE(onStage);
        FollowRig rig;
        AppModel& m = rig.m();
        m.guarded().addApp("org.mail", "Mail");
        const auto a = rig.window(rig.editor, "Doc");
        const auto secret = rig.window(rig.mail, "Inbox");
        if (onStage) rig.sim.desktop->activate(a);
        rig.followOn();
        ASSERT_EQ(bool(m.current()), onStage);

        rig.activate(secret);
        EXPECT_TRUE(m.privacyGuard().veiled());
        EXPECT_FALSE(m.privacyGuard().veilWindow());
        ASSERT_TRUE(m.privateBadge().lastShown);
        EXPECT_EQ(m.privateBadge().lastShown->text, "Mail is on your privacy list");
        if (onStage) {
            EXPECT_EQ(m.current()->id, rig.idOf(a)); // stays, veiled
            EXPECT_FALSE(m.errorMessage());
        } else {
            EXPECT_FALSE(m.current());
            EXPECT_EQ(m.errorMessage(), "Mail" + kNothingShared);
        }

        // Back to the window on stage lifts the veil; with nothing on stage, turning follow
        // focus off clears the explanation.
        if (onStage) {
            rig.activate(a);
            EXPECT_FALSE(m.privacyGuard().veiled());
        } else {
            m.toggleFollow();
            pump(20);
            EXPECT_FALSE(m.privacyGuard().veiled());
            EXPECT_FALSE(m.errorMessage());
        }
    }
}

TEST(FollowFocus, AGuardedApplicationPausedOrLetOnStageIsFollowed) {
    const std::function<void(AppModel&)> lets[] = {
        [](AppModel& m) { m.setGuardPaused(true); },
        [](AppModel& m) { m.setMutedPrivacy({"app:org.mail"}); },
    };
    for (const auto& let : lets) {
        FollowRig rig;
        AppModel& m = rig.m();
        m.guarded().addApp("org.mail", "Mail");
        let(m);
        rig.followOn();
        const auto secret = rig.window(rig.mail, "Inbox");
        rig.activate(secret);
        ASSERT_TRUE(m.current());
        EXPECT_EQ(m.current()->id, rig.idOf(secret));
        EXPECT_FALSE(m.privacyGuard().veiled());
    }
}

TEST(FollowFocus, AWindowKeptOutOfCaptureIsBadgedAndTriedAgainEvery2s) {
    FollowRig rig;
    AppModel& m = rig.m();
    rig.followOn();
    const auto hidden = rig.window(rig.mail, "Vault");
    rig.sim.desktop->find(hidden)->capturable = false;
    rig.activate(hidden);
    EXPECT_FALSE(m.current());
    EXPECT_TRUE(m.privacyGuard().veiled());
    EXPECT_EQ(m.privacyGuard().veilWindow(), hidden);
    ASSERT_TRUE(m.privateBadge().lastShown);
    EXPECT_EQ(m.privateBadge().lastShown->text, "Mail keeps this window private");
    EXPECT_EQ(m.errorMessage(), "Mail" + kNothingShared);

    const double veiledAt = m.privacyGuard().veiledAt();
    const int requests = rig.contentRequests();
    rig.check(0.5);
    rig.check(0.5);
    EXPECT_FALSE(m.followFocus().taskRunning());
    rig.sim.clock->advance(veiledAt + 2.01 - rig.sim.clock->now());
    m.checkFollow();
    ASSERT_TRUE(m.followFocus().taskRunning());
    rig.settle();
    EXPECT_EQ(rig.contentRequests(), requests + 1);

    // Once it can be captured, it goes on stage and the veil lifts.
    rig.sim.desktop->find(hidden)->capturable = true;
    rig.check(2.1);
    rig.settle();
    ASSERT_TRUE(m.current());
    EXPECT_EQ(m.current()->id, rig.idOf(hidden));
    EXPECT_FALSE(m.privacyGuard().veiled());
}

TEST(FollowFocus, NothingFollowsWithoutScreenAccessOrWhenTheContentRequestFails) {
    FollowRig rig;
    AppModel& m = rig.m();
    const auto a = rig.window(rig.editor, "Doc");
    m.setHasScreenAccess(false);
    rig.followOn();
    rig.activate(a);
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.followFocus().taskRunning());

    m.setHasScreenAccess(true);
    rig.sim.desktop->failNext(SimDesktop::Operation::Content,
                              CaptureError(CaptureError::Code::Failed, "no content"));
    rig.check(0.5);
    rig.settle();
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.errorMessage());
    EXPECT_FALSE(m.followFocus().taskRunning()); // the next check tries again
    rig.check(0.5);
    rig.settle();
    ASSERT_TRUE(m.current());
    EXPECT_EQ(m.current()->id, rig.idOf(a));
}

// A task replaced while it awaits the content neither shows its window nor drops the handle of
// the task that replaced it, so the timer never runs two at once.
TEST(FollowFocus, AReplacedTaskLeavesTheNewerOneInCharge) {
    FollowRig rig;
    AppModel& m = rig.m();
    rig.followOn();
    const auto a = rig.window(rig.editor, "Doc");
    const auto b = rig.window(rig.mail, "Inbox");
    rig.sim.desktop->holdOperations(true);
    rig.activate(a); // waits for the content
    ASSERT_EQ(rig.sim.desktop->heldOperations(), 1u);
    rig.sim.desktop->activate(b);
    pump();
    rig.sim.desktop->holdOperations(false);
    rig.sim.desktop->releaseOperations();
    pump(20);
    EXPECT_FALSE(m.current());
    EXPECT_TRUE(m.followFocus().taskRunning()); // the newer task still waits its 0.15 s
    rig.settle();
    ASSERT_TRUE(m.current());
    EXPECT_EQ(m.current()->id, rig.idOf(b));
    EXPECT_EQ(rig.sim.desktop->calls.filter("start").size(), 1);
}

// --- the stage window first in the share list -------------------------------------------------------

namespace {

struct ShareListRig : ModelRig {
    RunningApplication meeting;
    std::uint32_t call = 0;
    ShareListRig() {
        meeting = sim.desktop->addApplication("us.zoom.xos", "Meeting");
        model->start();
        pump();
        call = window(meeting, "Call", {0, 0, 900, 600});
        sim.desktop->orderings.clear();
    }
    WId stage() const { return model->stage()->window->winId(); }
    std::vector<std::pair<WId, std::uint32_t>>& orderings() { return sim.desktop->orderings; }
    void wait(double seconds) {
        pump();
        sim.clock->advance(seconds);
        pump(5);
    }
};

} // namespace

TEST(ShareList, AMeetingComingToTheFrontGetsTheStageWindowRightBehindItsFrontWindow) {
    {
        ShareListRig rig;
        rig.sim.desktop->activate(rig.call);
        rig.wait(0.2);
        EXPECT_TRUE(rig.orderings().empty()); // its own ordering settles first
        rig.wait(0.06);
        EXPECT_EQ(rig.orderings(), (std::vector<std::pair<WId, std::uint32_t>>{{rig.stage(), rig.call}}));
    }
    {
        SCOPED_TRACE("setting off, another application, a window too small");
        ShareListRig rig;
        rig.model->settings().setStageFirstInShareList(false);
        rig.sim.desktop->activate(rig.call);
        rig.wait(0.3);
        rig.model->settings().setStageFirstInShareList(true);
        rig.sim.desktop->activate(rig.window(rig.editor, "Doc"));
        rig.wait(0.3);
        const auto tiny = rig.sim.desktop->addApplication("com.microsoft.teams", "Chat");
        rig.sim.desktop->activate(rig.window(tiny, "Mini", {0, 0, 200, 400}));
        rig.wait(0.3);
        EXPECT_TRUE(rig.orderings().empty());
    }
    {
        SCOPED_TRACE("two activations within 0.25 s");
        ShareListRig rig;
        const auto other = rig.sim.desktop->addApplication("Cisco-Systems.Spark", "Webex");
        const auto second = rig.window(other, "Meeting", {0, 0, 900, 600});
        rig.sim.desktop->activate(rig.call);
        rig.wait(0.1);
        rig.sim.desktop->activate(second);
        rig.wait(0.3);
        EXPECT_EQ(rig.orderings(), (std::vector<std::pair<WId, std::uint32_t>>{{rig.stage(), second}}));
    }
}

TEST(ShareList, BringingTheStageForward) {
    ShareListRig rig;
    AppModel& m = *rig.model;
    QWidget* window = m.stage()->window;
    ASSERT_TRUE(window->isVisible());

    // Another application in front: right behind its front window.
    rig.sim.desktop->activate(rig.call);
    m.perform(StageAction::readyToShare);
    // Velantrix in front: in front of everything.
    rig.sim.desktop->activate(rig.window(rig.sim.desktop->ownApplication(), "Controls"));
    m.bringStageForward();
    EXPECT_EQ(rig.orderings(),
              (std::vector<std::pair<WId, std::uint32_t>>{{rig.stage(), rig.call}, {rig.stage(), 0}}));
    EXPECT_FALSE(m.errorMessage());

    // Minimised or in full screen it keeps its place, asked for or not.
    rig.orderings().clear();
    for (const auto state : {Qt::WindowMinimized, Qt::WindowFullScreen}) {
        window->setWindowState(state);
        pump();
        m.bringStageForward();
        rig.sim.desktop->activate(rig.call);
        rig.wait(0.3);
        rig.sim.desktop->activate(rig.window(rig.editor, "Doc"));
        pump();
        window->setWindowState(Qt::WindowNoState);
    }
    EXPECT_TRUE(rig.orderings().empty());
}
