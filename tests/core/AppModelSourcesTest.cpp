#include "core/AppModelFixture.h"

#include "base/Defaults.h"

using namespace vx;
using namespace vx::test;

TEST(ReloadSources, WhatIsOfferedAndInWhatOrder) {
    ModelRig rig;
    auto& d = *rig.sim.desktop;
    const auto own = d.ownApplication();
    const auto secret = d.addApplication("org.secret", "Secret");
    const auto zoom = d.addApplication("org.zoom", "Zoom");
    const auto lower = d.addApplication("org.app", "app");
    const auto b = rig.window(rig.mail, "b");
    const auto a1 = rig.window(rig.mail, "a");
    const auto a2 = rig.window(rig.mail, "a");
    const auto z = rig.window(zoom, "Meeting");
    const auto l = rig.window(lower, "lower-case app");
    const auto orphan = d.addWindow(RunningApplication{}, "No owner", QRectF(0, 0, 400, 300));
    d.find(orphan)->info.owningApplication.reset();
    // Left out: a menu above layer 0, untitled, our own, guarded, too narrow or too short.
    const auto menu = rig.window(rig.editor, "Menu");
    d.find(menu)->info.layer = 101;
    rig.window(rig.editor, "");
    d.addWindow(own, "Our panel", QRectF(0, 0, 800, 600));
    rig.window(secret, "Secret doc");
    rig.window(rig.editor, "Narrow", {0, 0, 200, 400});
    rig.window(rig.editor, "Short", {0, 0, 400, 150});
    rig.model->guarded().addApp("org.secret", "Secret");

    rig.reload();
    auto id = [](std::uint32_t n) { return QStringLiteral("window-%1").arg(n); };
    // Displays first; no owner sorts first; "Zoom" before "app"; equal keys keep the service's order
    // (front to back: the later-added "a" is in front).
    EXPECT_EQ(rig.sourceIds(), (QStringList{"display-1", id(orphan), id(a2), id(a1), id(b), id(z), id(l)}));
    EXPECT_EQ(rig.model->privacyGuard().hiddenApps().size(), 1u);
    EXPECT_TRUE(rig.model->privacyGuard().ownApp());

    // Pausing the guard offers the guarded windows again and reports the hidden set as changed.
    rig.model->setGuardPaused(true);
    pump(20);
    EXPECT_TRUE(rig.model->privacyGuard().hiddenPIDs().isEmpty());
    EXPECT_EQ(rig.model->sources().size(), 8);
}

TEST(ReloadSources, NamesSortByCodePointNotByUtf16Unit) {
    ModelRig rig;
    auto& d = *rig.sim.desktop;
    // U+FF21 comes before U+1F600, though the latter's first UTF-16 unit (a surrogate) is smaller.
    const auto emoji = rig.window(d.addApplication("org.emoji", QString::fromUcs4(U"\U0001F600 Chat")), "x");
    const auto wide = rig.window(d.addApplication("org.wide", QString::fromUcs4(U"\uFF21 Notes")), "x");
    // Canonically equal names compare equal, so the title decides.
    const auto composed = rig.window(d.addApplication("org.cafe1", QString::fromUtf8("Caf\u00e9")), "b");
    const auto decomposed = rig.window(d.addApplication("org.cafe2", QString::fromUtf8("Cafe\u0301")), "a");
    rig.reload();
    auto id = [](std::uint32_t n) { return QStringLiteral("window-%1").arg(n); };
    EXPECT_EQ(rig.sourceIds(), (QStringList{"display-1", id(decomposed), id(composed), id(wide), id(emoji)}));
}

TEST(ReloadSources, AccessAndFailures) {
    ModelRig rig;
    rig.window(rig.editor, "Doc");
    rig.sim.permissions->screenAllowed = false;
    rig.model->setErrorMessage(QString("Something else"));
    rig.reload();
    EXPECT_TRUE(rig.model->sources().isEmpty());
    EXPECT_FALSE(rig.model->hasScreenAccess());
    EXPECT_EQ(rig.model->errorMessage(), QString("Something else"));

    rig.sim.permissions->screenAllowed = true;
    rig.sim.desktop->failNext(SimDesktop::Operation::Content,
                              CaptureError(CaptureError::Code::Failed, "no answer"));
    rig.reload();
    EXPECT_EQ(rig.model->errorMessage(), QString("Couldn't list screens and windows: no answer"));
    rig.reload();
    EXPECT_FALSE(rig.model->errorMessage());
    EXPECT_EQ(rig.model->sources().size(), 2);

    rig.model->setErrorMessage(QString("Something else"));
    rig.reload();
    EXPECT_EQ(rig.model->errorMessage(), QString("Something else"));

    // The sample model never asks.
    ModelRig sample({"velantrix"}, AppModel::Kind::sample);
    sample.sim.desktop->calls.clear();
    sample.reload();
    EXPECT_TRUE(sample.sim.desktop->calls.isEmpty());
}

TEST(ReloadSources, AnUnchangedDesktopAnnouncesNothingAndAChangeOnlyTheList) {
    ModelRig rig;
    const auto doc = rig.window(rig.editor, "Doc");
    rig.reload();
    QList<AppModel::Property> heard;
    QObject::connect(rig.model.get(), &AppModel::changed, [&](AppModel::Property p) { heard << p; });
    rig.reload();
    EXPECT_TRUE(heard.isEmpty()) << "the same list again";

    // A new title is a change, though the source stays the same source.
    rig.sim.desktop->find(doc)->info.title = QStringLiteral("Doc, edited");
    rig.reload();
    EXPECT_EQ(heard, QList<AppModel::Property>{AppModel::Property::sources});
    EXPECT_EQ(rig.model->windowSources().front().title, "Doc, edited");
}

namespace {
// Answers each content query with what the desktop showed when it was asked, but only when the
// test lets that answer through, so answers can arrive in any order.
class DelayedContent final : public ScreenCapture {
public:
    explicit DelayedContent(std::shared_ptr<SimDesktop> d) : desktop(std::move(d)) {}
    QCoro::Task<ShareableContent> shareableContent(ContentQuery q) override {
        ShareableContent snapshot = co_await desktop->shareableContent(q);
        const int me = asked++;
        while (!released.contains(me))
            co_await sleepFor(clock, 0.01);
        co_return snapshot;
    }
    std::shared_ptr<CaptureStream> makeStream(ContentFilter f, StreamConfiguration c,
                                              StreamHandlers h) override {
        return desktop->makeStream(std::move(f), std::move(c), std::move(h));
    }
    std::shared_ptr<SimDesktop> desktop;
    std::shared_ptr<SteppedClock> clock;
    int asked = 0;
    QSet<int> released;
};

// A model whose content queries answer only when the test releases them.
struct DelayedRig {
    SimPlatform sim;
    std::shared_ptr<DelayedContent> delayed = std::make_shared<DelayedContent>(sim.desktop);
    std::unique_ptr<AppModel> model;
    DelayedRig() {
        delayed->clock = sim.clock;
        Platform p = sim.platform();
        p.screenCapture = delayed;
        model = std::make_unique<AppModel>(p, Services::make(p), QStringList{"velantrix"},
                                           sim.defaults->standard());
    }
    void step() {
        for (int i = 0; i < 5; ++i)
            sim.clock->advance(0.02), pump();
    }
};
} // namespace

// A reload asked while another is still waiting runs after it, so its caller finds a list read
// after the call (a second caller once came back at once with the old list) and the last answer
// applied is the newest.
TEST(ReloadSources, ReloadsTakeTurnsAndEachCallerFindsAListReadAfterItsCall) {
    DelayedRig r;
    AppModel& m = *r.model;
    const auto app = r.sim.desktop->addApplication("org.editor", "Editor");
    r.sim.desktop->addWindow(app, "First", QRectF(0, 0, 800, 600));
    spawn(m.reloadSources(), "older");
    pump();
    r.sim.desktop->addWindow(app, "Second", QRectF(0, 0, 800, 600));
    qsizetype seenByNewer = -1;
    spawn([](AppModel* m, qsizetype* seen) -> QCoro::Task<> {
        co_await m->reloadSources();
        *seen = m->sources().size();
    }(&m, &seenByNewer), "newer");
    r.step();
    EXPECT_EQ(r.delayed->asked, 1) << "the newer reload asked before the older one was done";
    r.delayed->released = {0, 1};
    r.step();
    EXPECT_EQ(seenByNewer, 3);
    EXPECT_EQ(m.sources().size(), 3);
}

TEST(ReloadSources, WithdrawnAccessOutlastsAnEarlierAnswer) {
    DelayedRig r;
    AppModel& m = *r.model;
    r.sim.desktop->addWindow(r.sim.desktop->addApplication("org.editor", "Editor"), "Doc",
                             QRectF(0, 0, 800, 600));
    spawn(m.reloadSources(), "asked with access");
    pump();
    r.sim.permissions->screenAllowed = false;
    spawn(m.reloadSources(), "without access");
    pump();
    r.delayed->released.insert(0);
    r.step();
    EXPECT_TRUE(m.sources().isEmpty());
    EXPECT_FALSE(m.hasScreenAccess());
}

TEST(ReloadSources, AReloadWaitingForItsTurnOutlivesTheModelQuietly) {
    DelayedRig r;
    spawn(r.model->reloadSources(), "first");
    spawn(r.model->reloadSources(), "waiting");
    pump();
    r.model.reset();
    r.delayed->released = {0, 1};
    r.step();
    EXPECT_EQ(r.delayed->asked, 1);
}

TEST(SourceHelpers, CornerWidgetAndFrontWindow) {
    const QRectF other(100, 100, 800, 600);
    struct Case {
        QRectF widget;
        bool expected;
    };
    for (const Case& c :
         {Case{{116, 116, 120, 32}, true}, Case{{117, 116, 120, 32}, false}, Case{{116, 117, 120, 32}, false},
          Case{{98, 100, 120, 32}, false}, Case{{99, 99, 120, 32}, true}, Case{{100, 100, 121, 32}, false},
          Case{{100, 100, 120, 33}, false}})
        EXPECT_EQ(AppModel::isCornerWidget(c.widget, other), c.expected)
            << c.widget.x() << "," << c.widget.y();

    ModelRig rig;
    const auto big = rig.window(rig.editor, "Big", {0, 0, 800, 600});
    rig.window(rig.editor, "Tall but thin", {0, 0, 120, 300}); // in front, too narrow
    EXPECT_EQ(rig.model->frontWindowID(rig.editor.pid, 120, 40), big);
    EXPECT_EQ(rig.model->windowTitle(big), QString("Big"));
    EXPECT_EQ(rig.model->frontWindowID(rig.mail.pid, 120, 40), std::nullopt);
}

TEST(ScreenAccess, RequestAndRecheck) {
    ModelRig rig;
    rig.sim.permissions->screenAllowed = false;
    AppModel& m = *rig.model;
    m.requestScreenAccess();
    EXPECT_TRUE(m.askedForScreenAccess());
    EXPECT_EQ(rig.sim.permissions->screenPrompts, 1);
    EXPECT_EQ(rig.sim.defaults->standard()->boolValue("requestedScreenAccess"), true);
    m.requestScreenAccess();
    EXPECT_EQ(rig.sim.permissions->screenPrompts, 1);
    EXPECT_EQ(rig.sim.permissions->panesOpened.size(), 1);

    // Granted while running: the re-check notices once and reloads once.
    m.recheckScreenAccess();
    EXPECT_FALSE(m.hasScreenAccess());
    rig.sim.permissions->screenAllowed = true;
    rig.sim.desktop->calls.clear();
    m.recheckScreenAccess();
    pump(20);
    m.recheckScreenAccess();
    pump(20);
    EXPECT_TRUE(m.hasScreenAccess());
    EXPECT_EQ(rig.sim.desktop->calls.count("content"), 1);

    // Already granted: only the asked flag changes.
    ModelRig granted;
    granted.model->requestScreenAccess();
    EXPECT_TRUE(granted.model->askedForScreenAccess());
    EXPECT_FALSE(granted.sim.defaults->standard()->contains("requestedScreenAccess"));
    EXPECT_EQ(granted.sim.permissions->screenPrompts, 0);
}
