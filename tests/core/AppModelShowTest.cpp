#include "core/AppModelFixture.h"
#include "core/StagedRig.h"

#include "base/Defaults.h"
#include "privacy/PrivateBadge.h"
#include "stage/ink/InkCanvas.h"

using namespace vx;
using namespace vx::test;

namespace {

// Every value `current` took, in order ("-" for nothing).
struct CurrentLog {
    QStringList seen;
    explicit CurrentLog(AppModel& m) {
        QObject::connect(&m, &AppModel::changed, &m, [this, &m] {
            const QString now = m.current() ? m.current()->id : QStringLiteral("-");
            if (seen.isEmpty() || seen.back() != now) seen << now;
        });
    }
};

void frames(ModelRig& rig, int n) {
    for (int i = 0; i < n; ++i) {
        rig.sim.desktop->deliverFrames();
        pump();
    }
}

} // namespace

TEST(Show, AWindowGoesOnStage) {
    ModelRig rig;
    AppModel& m = *rig.model;
    const auto w = rig.window(rig.editor, "Doc", {0, 0, 1440, 900}, Qt::red);
    m.setFollowing(true);
    m.setLastSetup(LastSetup{});
    m.setErrorMessage(QString("old"));
    await(m.show(rig.source(w)));

    ASSERT_TRUE(m.current());
    EXPECT_EQ(m.current()->id, QStringLiteral("window-%1").arg(w));
    EXPECT_FALSE(m.following());
    EXPECT_FALSE(m.errorMessage());
    EXPECT_FALSE(m.lastSetup());
    EXPECT_EQ(LastSetup::fromData(*rig.sim.defaults->standard()->dataValue("lastSetup"))->source->title,
              "Doc");
    EXPECT_TRUE(m.engine().isRunning());
    frames(rig, 2);
    EXPECT_EQ(m.engine().layer()->contents().pixelColor(10, 10), QColor(Qt::red));
}

TEST(Show, ASwitchKeepsThePictureHeldUntilAFrameOfTheNewSource) {
    struct Case {
        const char* what;
        bool staleFirst; // a frame of the old source still on its way comes first
        bool merged;     // the frames after the switch reach the stage as one
    };
    for (const Case& c : {Case{"one frame", false, false}, Case{"frames merged on their way", false, true},
                          Case{"a frame of the old source first", true, false}}) {
        SCOPED_TRACE(c.what);
        StagedRig rig;
        rig.showWindow();
        const auto other = rig.window(rig.mail, "Inbox", {900, 100, 640, 480}, Qt::green);
        await(rig.model->show(rig.source(other)));
        EXPECT_TRUE(rig.pictureHeld());
        if (c.staleFirst) {
            QImage old(64, 48, QImage::Format_RGB32);
            old.fill(Qt::red);
            rig.capture->handlers.frame(CaptureFrame{old, 0, 0});
            pump();
            EXPECT_TRUE(rig.pictureHeld());
        }
        if (c.merged) rig.sim.desktop->deliverFrames();
        rig.frames(1);
        // At once: the clock has not moved, so the hold's time-out played no part.
        EXPECT_FALSE(rig.pictureHeld());
    }
}

// Until a frame of the new source arrives, the stage shows the old source's last picture as it was
// laid out, never a frame of the old source that the new configuration put in the new one's shape.
TEST(Show, AFrameOfTheOldSourceAfterASwitchLeavesThePictureAsItWas) {
    for (const auto transition : {StageSettings::Transition::cut, StageSettings::Transition::fade}) {
        SCOPED_TRACE(transition == StageSettings::Transition::cut ? "cut" : "fade");
        StagedRig rig;
        rig.model->settings().setTransition(transition);
        rig.showDisplay();
        const qint64 display = rig.model->engine().layer()->contents().cacheKey();
        const auto w = rig.window(rig.mail, "Inbox", {900, 100, 640, 480}, Qt::green);
        await(rig.model->show(rig.source(w)));
        QImage shrunk(640, 480, QImage::Format_RGB32); // the display, letterboxed to the window's shape
        shrunk.fill(Qt::darkGray);
        rig.capture->handlers.frame(CaptureFrame{shrunk, 0, 0});
        pump();
        EXPECT_EQ(rig.model->engine().layer()->contents().cacheKey(), display);
        rig.frames(1);
        EXPECT_EQ(rig.model->engine().layer()->contents().pixelColor(10, 10), QColor(Qt::green));
    }
}

TEST(Show, SwitchingRetargetsTheOneStream) {
    ModelRig rig;
    AppModel& m = *rig.model;
    const auto a = rig.window(rig.editor, "A", {0, 0, 800, 600}, Qt::red);
    const auto b = rig.window(rig.mail, "B", {0, 0, 800, 600}, Qt::blue);
    await(m.show(rig.source(a)));
    await(m.show(rig.source(b)));
    await(m.show(StageSource::fromDisplay(CaptureDisplay{1, QRectF(0, 0, 1920, 1080), 1.0}, 0)));
    EXPECT_EQ(rig.sim.desktop->calls.filter("start").size(), 1);
    EXPECT_EQ(m.current()->id, "display-1");
}

TEST(Show, AGuardedWindowIsRefused) {
    ModelRig rig;
    AppModel& m = *rig.model;
    const auto a = rig.window(rig.editor, "A");
    const auto secret = rig.window(rig.mail, "Inbox");
    await(m.show(rig.source(a)));
    m.guarded().addApp("org.mail", "Mail");
    m.setFollowing(true);
    await(m.show(rig.source(secret)));
    EXPECT_EQ(m.current()->id, QStringLiteral("window-%1").arg(a)); // the previous source stays
    EXPECT_FALSE(m.following());
    EXPECT_TRUE(m.privacyGuard().veiled());
    EXPECT_EQ(m.errorMessage(),
              QString("Mail is private, so the stage is blurred. Choose another window to show it again."));
    ASSERT_TRUE(m.privateBadge().lastShown);
    EXPECT_EQ(m.privateBadge().lastShown->text, "Mail is on your privacy list");
    EXPECT_EQ(m.privacyGuard().badgedWindow(), secret);
    const int shown = m.privateBadge().number;
    m.showPrivateBadge(std::nullopt, secret, "Mail", true); // once per window
    EXPECT_EQ(m.privateBadge().number, shown);

    // Let on stage for now: it shows, and the veil and badge go.
    m.setMutedPrivacy({"app:org.mail"});
    await(m.show(rig.source(secret)));
    EXPECT_EQ(m.current()->id, QStringLiteral("window-%1").arg(secret));
    EXPECT_FALSE(m.privacyGuard().veiled());
    EXPECT_FALSE(m.privacyGuard().badgedWindow());
}

TEST(Show, ARefusedPrivateWindowVeilsTheStageUntilAnotherSourceShows) {
    StagedRig rig;
    AppModel& m = *rig.model;
    rig.showWindow();
    m.guarded().addApp("org.mail", "Mail");
    await(m.show(rig.source(rig.window(rig.mail, "Inbox"))));
    ASSERT_TRUE(rig.view.veil().text());
    EXPECT_EQ(rig.view.veil().text()->first, "Private window");
    EXPECT_EQ(rig.view.veil().text()->second, "Not shared with the audience");
    rig.sim.clock->advance(0.3);
    EXPECT_DOUBLE_EQ(rig.view.veil().veilLayer()->presented<double>(LayerProperty::opacity), 1.0);
    EXPECT_TRUE(rig.view.pictureHost()->hasBlurFilter());

    rig.showWindow();
    rig.sim.clock->advance(0.3);
    EXPECT_FALSE(rig.view.veil().text());
    EXPECT_DOUBLE_EQ(rig.view.veil().veilLayer()->presented<double>(LayerProperty::opacity), 0.0);
    EXPECT_FALSE(rig.view.pictureHost()->hasBlurFilter());
}

TEST(Show, AFailedStartKeepsWhatWasOnStage) {
    ModelRig rig;
    AppModel& m = *rig.model;
    const auto a = rig.window(rig.editor, "A");
    const auto b = rig.window(rig.editor, "B");
    await(m.show(rig.source(a)));
    rig.sim.desktop->failNext(SimDesktop::Operation::Filter,
                              CaptureError(CaptureError::Code::ContentUnavailable, "It closed."));
    await(m.show(rig.source(b)));
    EXPECT_EQ(m.current()->id, QStringLiteral("window-%1").arg(a));
    EXPECT_EQ(m.errorMessage(), QString("Couldn't show B: It closed."));
}

TEST(Show, OverlappingRequestsEndWithWhatTheStreamShows) {
    enum class Newer { show, takeOff, failingShow, refusedShow };
    struct Case {
        const char* name;
        Newer newer;
        const char* onStage; // "A", "B" or "-"
        bool olderSeen;      // the older show reached `current` at some point
    };
    for (const Case& c :
         {Case{"two shows: the newest wins", Newer::show, "B", false},
          Case{"show, then take off", Newer::takeOff, "-", false},
          // The stream kept A, so the model must say A is on stage.
          Case{"a newer show that fails leaves the older one on stage", Newer::failingShow, "A", true},
          Case{"a refused private window lets the earlier show finish", Newer::refusedShow, "A", true}}) {
        SCOPED_TRACE(c.name);
        ModelRig rig;
        AppModel& m = *rig.model;
        const auto a = rig.window(rig.editor, "A", {100, 100, 640, 480}, Qt::red);
        const auto b = rig.window(rig.mail, "B", {100, 100, 640, 480}, Qt::blue);
        const QString idA = QStringLiteral("window-%1").arg(a), idB = QStringLiteral("window-%1").arg(b);
        if (c.newer == Newer::refusedShow) m.guarded().addApp("org.mail", "Mail");
        if (c.newer == Newer::failingShow)
            rig.sim.desktop->failNext(SimDesktop::Operation::Filter,
                                      CaptureError(CaptureError::Code::ContentUnavailable, "It closed."));
        CurrentLog log(m);
        rig.sim.desktop->holdOperations(true);
        bool firstDone = false, secondDone = false;
        spawn(
            [](AppModel* m, StageSource s, bool* d) -> QCoro::Task<> {
                co_await m->show(s);
                *d = true;
            }(&m, rig.source(a), &firstDone),
            "show A");
        pump();
        spawn(
            [](AppModel* m, StageSource s, bool off, bool* d) -> QCoro::Task<> {
                if (off)
                    co_await m->takeOffStage(false);
                else
                    co_await m->show(s);
                *d = true;
            }(&m, rig.source(b), c.newer == Newer::takeOff, &secondDone),
            "newer");
        pump();
        rig.sim.desktop->holdOperations(false);
        for (int i = 0; i < 20 && !(firstDone && secondDone); ++i) {
            rig.sim.desktop->releaseOperations();
            pump();
        }
        ASSERT_TRUE(firstDone && secondDone);
        EXPECT_EQ(log.seen.contains(idA), c.olderSeen) << log.seen.join(' ').toStdString();
        const QString expected = c.onStage == QString("A")   ? idA
                                 : c.onStage == QString("B") ? idB
                                                             : QString();
        EXPECT_EQ(m.current() ? m.current()->id : QString(), expected);
        EXPECT_EQ(m.engine().isRunning(), !expected.isEmpty());
        if (!expected.isEmpty()) {
            frames(rig, 1);
            EXPECT_EQ(m.engine().layer()->contents().pixelColor(10, 10),
                      QColor(expected == idA ? Qt::red : Qt::blue));
        }
        if (c.newer == Newer::failingShow)
            EXPECT_EQ(m.errorMessage(), QString("Couldn't show B: It closed."));
    }
}

TEST(Show, AnApplicationWithoutANameIsCalledThatAppAndThisApp) {
    ModelRig rig;
    AppModel& m = *rig.model;
    const auto nameless = rig.sim.desktop->addApplication("org.nameless2", "");
    const auto w = rig.window(nameless, "Secret");
    m.guarded().addApp("org.nameless2", "");
    await(m.show(rig.source(w)));
    EXPECT_FALSE(m.current());
    EXPECT_EQ(
        m.errorMessage(),
        QString("That app is private, so the stage is blurred. Choose another window to show it again."));
    ASSERT_TRUE(m.privateBadge().lastShown);
    EXPECT_EQ(m.privateBadge().lastShown->text, "This app is on your privacy list");
}

TEST(Show, TheSameSourceAgainClearsTheDrawingAndTheLineButNotTheNameTag) {
    StagedRig rig;
    AppModel& m = *rig.model;
    const auto w = rig.showWindow();
    m.stageInk().addStroke(InkCanvas::DrawTool::pen, {{0.1, 0.1}, {0.9, 0.9}});
    m.setErrorMessage(QString("something"));
    const auto nameNumber = rig.view.nameTag().number();
    await(m.show(rig.source(w)));
    EXPECT_TRUE(m.stageInk().strokes().empty());
    EXPECT_FALSE(m.errorMessage());
    EXPECT_EQ(rig.view.nameTag().number(), nameNumber);

    // Another source clears it too.
    m.stageInk().addStroke(InkCanvas::DrawTool::pen, {{0.1, 0.1}, {0.9, 0.9}});
    rig.showDisplay();
    EXPECT_TRUE(m.stageInk().strokes().empty());
}

TEST(Show, SampleSourcesOnlyEndFollowFocus) {
    ModelRig rig;
    AppModel& m = *rig.model;
    m.setFollowing(true);
    await(m.show(StageSource::sample("Slides", "Keynote", false)));
    EXPECT_FALSE(m.following());
    EXPECT_FALSE(m.current());
    EXPECT_TRUE(rig.sim.desktop->calls.filter("start").isEmpty());
}

TEST(TakeOffStage, StopsTheCaptureAndClearsTheStage) {
    ModelRig rig;
    AppModel& m = *rig.model;
    const auto a = rig.window(rig.editor, "A");
    await(m.show(rig.source(a)));
    m.setErrorMessage(QString("something"));
    m.setFrozen(true);
    await(m.takeOffStage(false));
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.frozen());
    EXPECT_FALSE(m.errorMessage());
    EXPECT_FALSE(m.engine().isRunning());
    EXPECT_TRUE(m.engine().layer()->contents().isNull());
}

TEST(ApplyGuard, AGuardedWindowOnStageIsTakenOffAtTheNextReload) {
    ModelRig rig;
    AppModel& m = *rig.model;
    const auto w = rig.window(rig.mail, "Inbox");
    await(m.show(rig.source(w)));
    m.guarded().addApp("org.mail", "Mail");
    rig.reload();
    EXPECT_FALSE(m.current());

    // A display on stage gets a new filter when the hidden applications change.
    await(m.show(m.displaySources().front()));
    rig.sim.desktop->calls.clear();
    m.guarded().removeApp("org.mail");
    rig.reload();
    EXPECT_EQ(rig.sim.desktop->calls.filter("filter").size(), 1);
}
