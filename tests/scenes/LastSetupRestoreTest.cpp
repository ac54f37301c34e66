#include "scenes/LastSetupRestore.h"

#include "base/Async.h"
#include "base/Clock.h"

#include <QMap>
#include <gtest/gtest.h>

namespace vx {
namespace {

CaptureWindow window(std::uint32_t id, const QString& title, const QString& app) {
    CaptureWindow w;
    w.windowID = id;
    w.title = title;
    w.owningApplication = RunningApplication{app, 42, app};
    return w;
}

// The stage model as far as restoring needs it: the reload takes a second of the stepped clock.
class FakeHost : public LastSetupHost {
public:
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>(0);
    Lifetime lifetime;
    std::optional<LastSetup> offer;
    bool cameraOn = false;
    QList<StageSource> sources;
    // What a reload finds.
    QList<StageSource> afterReload;
    std::optional<QString> errorMessage;
    QStringList shown;
    // Running applications on the privacy list, by application id: their windows are not listed.
    QMap<QString, QString> guarded;

    std::optional<LastSetup> takeLastSetup() override { return std::exchange(offer, std::nullopt); }
    void switchCameraOn() override { cameraOn = true; }
    QCoro::Task<> reloadSources() override {
        co_await sleepFor(clock, 1.0);
        sources = afterReload;
    }
    std::optional<StageSource> resolvePin(const PinnedSource& pin) const override {
        return vx::resolvePin(pin, sources);
    }
    std::optional<QString> guardedApp(const PinnedSource& pin) const override {
        if (!guarded.contains(pin.appId)) return std::nullopt;
        return guarded[pin.appId];
    }
    QCoro::Task<> show(StageSource source) override {
        shown << source.id;
        co_return;
    }
    void setErrorMessage(const QString& text) override { errorMessage = text; }

    void restore() {
        spawn(restoreLastSetup(this, lifetime.token()), "restore");
        clock->advance(2.0);
    }
};

TEST(LastSetupRestore, PutsBackTheCameraAndTheSourceFoundLikeAPin) {
    const PinnedSource budget{std::nullopt, 10, "Sheets", "Budget", {}};
    struct Case {
        const char* name;
        std::optional<LastSetup> offer;
        bool cameraBefore;
        QList<StageSource> open;
        bool cameraAfter;
        QStringList shown;
        std::optional<QString> message;
        QMap<QString, QString> guarded = {};
    };
    const auto win = [](std::uint32_t id, const char* title, const char* app) {
        return StageSource::fromWindow(window(id, title, app));
    };
    const std::vector<Case> cases = {
        {"nothing on offer", std::nullopt, false, {win(10, "Budget", "Sheets")}, false, {}, std::nullopt},
        {"only the camera", LastSetup{std::nullopt, true}, false, {}, true, {}, std::nullopt},
        {"camera off in the setup leaves it on",
         LastSetup{budget, false},
         true,
         {win(10, "Budget", "Sheets")},
         true,
         {"window-10"},
         std::nullopt},
        {"application restarted: new window number, same title",
         LastSetup{budget, true},
         false,
         {win(11, "Notes", "Sheets"), win(12, "Budget", "Sheets")},
         true,
         {"window-12"},
         std::nullopt},
        {"window closed since",
         LastSetup{budget, true},
         false,
         {win(13, "Inbox", "Mail")},
         true,
         {},
         "Budget isn't open right now."},
        {"display unplugged",
         LastSetup{PinnedSource{5, std::nullopt, "", "Screen 2", {}}, false},
         false,
         {StageSource::fromDisplay({6, QRectF(0, 0, 10, 10)}, 1)},
         false,
         {},
         "Screen 2 isn't open right now."},
        {"open, but its application is on the privacy list now",
         LastSetup{PinnedSource{std::nullopt, 10, "Sheets", "Budget", "org.sheets"}, true},
         false,
         {win(13, "Inbox", "Mail")},
         true,
         {},
         "Sheets is on your privacy list, so it stays off stage.",
         {{"org.sheets", "Sheets"}}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.offer = c.offer;
        host.cameraOn = c.cameraBefore;
        host.afterReload = c.open;
        host.guarded = c.guarded;
        host.restore();
        EXPECT_EQ(host.cameraOn, c.cameraAfter) << c.name;
        EXPECT_EQ(host.shown, c.shown) << c.name;
        EXPECT_EQ(host.errorMessage, c.message) << c.name;
        EXPECT_EQ(host.offer, std::nullopt) << c.name;
    }
}

TEST(LastSetupRestore, OnlyOnceAndNothingAfterTheModelIsGone) {
    FakeHost host;
    host.offer = LastSetup{PinnedSource{std::nullopt, 10, "Sheets", "Budget", {}}, false};
    host.afterReload = {StageSource::fromWindow(window(10, "Budget", "Sheets"))};
    // A second restore while the first waits for the reload finds nothing on offer.
    spawn(restoreLastSetup(&host, host.lifetime.token()), "restore");
    spawn(restoreLastSetup(&host, host.lifetime.token()), "restore");
    host.clock->advance(2.0);
    EXPECT_EQ(host.shown, QStringList{"window-10"});

    host.offer = LastSetup{PinnedSource{std::nullopt, 10, "Sheets", "Budget", {}}, false};
    spawn(restoreLastSetup(&host, host.lifetime.token()), "restore");
    host.lifetime.end();
    host.clock->advance(2.0);
    EXPECT_EQ(host.shown, QStringList{"window-10"});
    EXPECT_EQ(host.errorMessage, std::nullopt);
}

} // namespace
} // namespace vx
