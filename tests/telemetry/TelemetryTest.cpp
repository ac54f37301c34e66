#include "telemetry/Telemetry.h"

#include "base/Async.h"
#include "platform/sim/SimPlatform.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>

using namespace vx;

namespace {

using Feature = Telemetry::Feature;
constexpr const char* kEndpoint = "https://checkin.velantrix.test/v1";

QCoro::Task<> keepResult(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await task;
}

struct Rig {
    SimPlatform sim;
    std::shared_ptr<Defaults> defaults = sim.defaults->standard();
    std::unique_ptr<Telemetry> telemetry;

    explicit Rig(QString endpoint = kEndpoint, QString build = "120") {
        make(std::move(endpoint), std::move(build));
    }
    // A new launch on the same defaults.
    void make(QString endpoint = kEndpoint, QString build = "120") {
        telemetry.reset();
        telemetry = std::make_unique<Telemetry>(sim.platform(), Telemetry::Config{endpoint, "1.2.0", build});
    }
    // Starts a check-in; its result is there once the request has been answered (or at once).
    std::shared_ptr<std::optional<bool>> send() {
        auto result = std::make_shared<std::optional<bool>>();
        spawn(keepResult(telemetry->sendIfDue(), result), "test check-in");
        return result;
    }
    std::size_t sent() const { return sim.http->requests.size(); }
    Telemetry::Event lastEvent() const {
        return Telemetry::Event::fromJson(sim.http->requests.back().body).value_or(Telemetry::Event{});
    }
    QVariantMap features() const {
        return defaults->dictionaryValue("telemetryFeatures").value_or(QVariantMap{});
    }
    QList<Telemetry::Crash> crashes() const {
        return Telemetry::decodeCrashes(defaults->dataValue("telemetryCrashes").value_or(QByteArray()));
    }
    void crash(int count, std::optional<int> signal = SIGSEGV) {
        sim.crashDiagnostics->deliver(
            std::vector<CrashReport>(std::size_t(count), CrashReport{"119", {}, signal}));
    }
    void hour(int hours = 1) { sim.clock->advance(3600.0 * hours); }
    // Started (so crash reports arrive), with the first check-in of the day taken.
    void started() {
        telemetry->start();
        sim.http->answer(200);
    }
};

} // namespace

TEST(Telemetry, WithoutAnHttpsEndpointNothingHappens) {
    for (const char* endpoint :
         {"", "http://checkin.velantrix.test/v1", "HTTPS://checkin.velantrix.test/v1"}) {
        Rig r(endpoint);
        r.defaults->set("telemetryEnabled", true);
        r.make(endpoint);
        EXPECT_FALSE(r.telemetry->endpoint()) << endpoint;
        EXPECT_FALSE(r.telemetry->enabled()) << endpoint;
        r.telemetry->setEnabled(true);
        r.telemetry->count(Feature::freeze);
        r.telemetry->start();
        r.telemetry->setChannel(Telemetry::kBetaChannel);
        EXPECT_FALSE(r.telemetry->onByDefault());
        EXPECT_FALSE(r.sim.crashDiagnostics->subscribedBuild) << endpoint;
        EXPECT_EQ(r.sim.clock->pending(), 0u) << "no hourly timer";
        EXPECT_EQ(*r.send(), false);
        EXPECT_EQ(r.sent(), 0u) << endpoint;
        EXPECT_EQ(r.defaults->keys(), QStringList{"telemetryEnabled"}) << endpoint;
    }
}

TEST(Telemetry, ChecksInOncePerUtcDayAndBuild) {
    Rig r;
    r.telemetry->start();
    EXPECT_EQ(r.sim.crashDiagnostics->subscribedBuild, "120");
    ASSERT_EQ(r.sent(), 1u);
    const HttpPost& post = r.sim.http->requests[0];
    EXPECT_EQ(post.url, QUrl(kEndpoint));
    EXPECT_EQ(post.headerName, "Content-Type");
    EXPECT_EQ(post.headerValue, "application/json");
    EXPECT_EQ(post.timeout, 20.0);
    const Telemetry::Event first = r.lastEvent();
    EXPECT_EQ(first.day, "2026-01-05");
    EXPECT_EQ(first.channel, "direct");
    EXPECT_EQ(first.version, "1.2.0");
    EXPECT_EQ(first.build, "120");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$").match(first.id).hasMatch())
        << first.id.toStdString();
    EXPECT_TRUE(first.features.isEmpty());
    EXPECT_TRUE(first.crashes.isEmpty());
    EXPECT_TRUE(r.telemetry->isSending());
    r.sim.http->answer(204);
    EXPECT_FALSE(r.telemetry->isSending());
    EXPECT_EQ(r.defaults->stringValue("telemetryLastDay"), "2026-01-05");
    EXPECT_EQ(r.defaults->stringValue("telemetryLastBuild"), "120");

    // The clock starts at 09:00 UTC: ticks until midnight skip, the one at midnight sends.
    r.hour(14);
    EXPECT_EQ(r.sent(), 1u);
    EXPECT_FALSE(r.telemetry->isSending()) << "a skip ends the check-in";
    r.hour();
    ASSERT_EQ(r.sent(), 2u);
    EXPECT_EQ(r.lastEvent().day, "2026-01-06");
    EXPECT_EQ(r.lastEvent().id, first.id) << "same month, same identifier";
    r.sim.http->answer(200);

    // Another build on the same day checks in again.
    r.make(kEndpoint, "121");
    r.telemetry->start();
    EXPECT_EQ(r.sent(), 3u);
    EXPECT_EQ(r.lastEvent().build, "121");
    r.telemetry->start();
    EXPECT_EQ(r.sent(), 3u) << "start runs once";
}

TEST(Telemetry, OnlyTakenCheckInsAreSettled) {
    const struct {
        std::optional<int> status;
        bool taken;
    } cases[] = {{200, true},  {204, true},  {299, true},  {400, true},
                 {302, false}, {404, false}, {500, false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        const int shown = c.status.value_or(0);
        Rig r;
        r.telemetry->setEnabled(true);
        r.started();
        r.hour(14);
        r.telemetry->count(Feature::freeze);
        r.crash(1);
        r.hour(); // midnight UTC: the tick checks in with the waiting count and crash
        ASSERT_EQ(r.sim.http->waiting(), 1u) << shown;
        EXPECT_EQ(r.lastEvent().day, "2026-01-06");
        c.status ? r.sim.http->answer(*c.status) : r.sim.http->fail();
        EXPECT_FALSE(r.telemetry->isSending()) << shown;
        EXPECT_EQ(r.defaults->stringValue("telemetryLastDay"), c.taken ? "2026-01-06" : "2026-01-05")
            << shown;
        EXPECT_EQ(r.features().value("freeze").toLongLong(), c.taken ? 0 : 1) << shown;
        EXPECT_EQ(r.crashes().size(), c.taken ? 0 : 1) << shown;
        // One that was not taken goes out again at the next tick.
        r.hour();
        EXPECT_EQ(r.sent(), c.taken ? 2u : 3u) << shown;
    }
}

TEST(Telemetry, TheResultSaysWhetherTheEndpointTookIt) {
    Rig r;
    auto taken = r.send();
    r.sim.http->answer(400);
    EXPECT_EQ(*taken, true);
    auto skipped = r.send();
    EXPECT_EQ(*skipped, false);
    r.telemetry->setEnabled(true);
    r.telemetry->count(Feature::countdown);
    auto refused = r.send();
    r.sim.http->answer(500);
    EXPECT_EQ(*refused, false);
}

TEST(Telemetry, CountsMadeInFlightWaitForTheNextCheckIn) {
    Rig r;
    r.telemetry->setEnabled(true);
    for (int i = 0; i < 3; ++i)
        r.telemetry->count(Feature::freeze);
    r.telemetry->count(Feature::screenShown);
    r.send();
    EXPECT_EQ(r.lastEvent().features, (QMap<QString, qint64>{{"freeze", 3}, {"screen_shown", 1}}));
    r.telemetry->count(Feature::freeze);
    r.telemetry->count(Feature::holdMusic);
    r.sim.http->answer(200);
    EXPECT_EQ(r.features(), (QVariantMap{{"freeze", qint64(1)}, {"hold_music", qint64(1)}}));

    // Usage data switched off and on again while a check-in is in flight: counts made afterwards
    // are new and stay.
    r.send();
    r.telemetry->setEnabled(false);
    r.telemetry->setEnabled(true);
    r.telemetry->count(Feature::freeze);
    r.telemetry->count(Feature::freeze);
    r.sim.http->answer(200);
    EXPECT_EQ(r.features(), (QVariantMap{{"freeze", qint64(2)}}));
}

TEST(Telemetry, ACheckInInFlightIsNeverOverlapped) {
    Rig r;
    r.telemetry->start();
    auto tick = r.send();
    EXPECT_EQ(*tick, false) << "returns at once";
    r.hour(3);
    EXPECT_EQ(r.sent(), 1u);
    r.sim.http->fail();
    r.hour();
    EXPECT_EQ(r.sent(), 2u) << "a failed check-in is tried again at the next tick";
}

TEST(Telemetry, CountsAndCrashesOnlyWithUsageData) {
    Rig r;
    r.started();
    QSignalSpy changes(r.telemetry.get(), &Telemetry::enabledChanged);
    r.telemetry->count(Feature::freeze);
    r.crash(1);
    EXPECT_FALSE(r.defaults->contains("telemetryFeatures"));
    EXPECT_FALSE(r.defaults->contains("telemetryCrashes"));
    EXPECT_FALSE(r.defaults->contains("telemetryEnabled")) << "the presenter never chose";

    r.telemetry->setEnabled(true);
    EXPECT_EQ(r.defaults->boolValue("telemetryEnabled"), true);
    r.telemetry->count(Feature::freeze);
    r.telemetry->count(Feature::countdown);
    r.crash(2);
    EXPECT_EQ(r.telemetry->makeEvent().features, (QMap<QString, qint64>{{"countdown", 1}, {"freeze", 1}}));
    EXPECT_EQ(r.telemetry->makeEvent().crashes.size(), 2);

    r.telemetry->setEnabled(false);
    EXPECT_EQ(r.defaults->boolValue("telemetryEnabled"), false);
    EXPECT_FALSE(r.defaults->contains("telemetryFeatures"));
    EXPECT_FALSE(r.defaults->contains("telemetryCrashes"));
    const Telemetry::Event off = r.telemetry->makeEvent();
    EXPECT_TRUE(off.features.isEmpty());
    EXPECT_TRUE(off.crashes.isEmpty());
    EXPECT_TRUE(off.body().contains(R"("features":{},"crashes":[])"));
    r.telemetry->setEnabled(false);
    EXPECT_EQ(changes.size(), 2) << "writing the same value changes nothing";

    r.telemetry->setEnabled(true);
    r.telemetry->count(Feature::freeze);
    EXPECT_EQ(r.features(), (QVariantMap{{"freeze", qint64(1)}})) << "starts from nothing";
    r.make();
    EXPECT_TRUE(r.telemetry->enabled()) << "the choice is kept";
}

TEST(Telemetry, StoredValuesOfTheWrongShapeCountAsEmpty) {
    Rig r;
    r.started();
    r.telemetry->setEnabled(true);
    for (const QVariant& stored : {QVariant(QVariantMap{{"freeze", 2.0}, {"recording", qint64(4)}}),
                                   QVariant(QVariantMap{{"freeze", "2"}}), QVariant("freeze")}) {
        r.defaults->set("telemetryFeatures", stored);
        r.telemetry->count(Feature::freeze);
        EXPECT_EQ(r.features(), (QVariantMap{{"freeze", qint64(1)}})) << stored.toString().toStdString();
    }
    r.defaults->set("telemetryCrashes", QByteArray(R"([{"version":"1","type":"unknown"}])"));
    r.crash(1);
    EXPECT_EQ(r.crashes().size(), 1);
}

TEST(Telemetry, KeepsTheLastTenCrashes) {
    Rig r;
    r.started();
    r.telemetry->setEnabled(true);
    for (int i = 0; i < 11; ++i)
        r.sim.crashDiagnostics->deliver({CrashReport{QString::number(i), 1, SIGSEGV}});
    ASSERT_EQ(r.crashes().size(), 10);
    EXPECT_EQ(r.crashes().front(), (Telemetry::Crash{"1", "EXC_BAD_ACCESS", "SIGSEGV"}));
    EXPECT_EQ(r.crashes().back().version, "10");
}

TEST(Telemetry, ADeliveryRemovesOnlyTheCrashesItCarried) {
    const struct {
        int carried;
        bool switchedOffAndOn; // while the check-in is in flight
        const char* why;
    } cases[] = {
        {5, false, "a sixth arrives meanwhile"},
        {10, false, "a new one pushes the oldest carried one out of the stored list"},
        {2, true, "the carried ones were deleted, the new one was recorded afterwards"},
    };
    for (const auto& c : cases) {
        Rig r;
        r.started();
        r.telemetry->setEnabled(true);
        r.crash(c.carried);
        r.send();
        EXPECT_EQ(r.lastEvent().crashes.size(), c.carried) << c.why;
        if (c.switchedOffAndOn) {
            r.telemetry->setEnabled(false);
            r.telemetry->setEnabled(true);
        }
        r.crash(1, SIGABRT);
        r.sim.http->answer(200);
        EXPECT_EQ(r.crashes(), (QList<Telemetry::Crash>{{"119", "unknown", "SIGABRT"}})) << c.why;
    }
}

TEST(Telemetry, TheIdentifierChangesWithTheUtcMonth) {
    Rig r;
    r.defaults->set("telemetryID", "11111111-2222-3333-4444-555555555555");
    r.defaults->set("telemetryMonth", "2025-12");
    const QString id = r.telemetry->makeEvent().id;
    EXPECT_NE(id, "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(r.defaults->stringValue("telemetryMonth"), "2026-01");
    EXPECT_EQ(r.defaults->stringValue("telemetryID"), id);
    EXPECT_EQ(r.telemetry->makeEvent().id, id);

    // 27 days later, 09:00 UTC on 1 February.
    r.hour(27 * 24);
    EXPECT_NE(r.telemetry->makeEvent().id, id);
    EXPECT_EQ(r.defaults->stringValue("telemetryMonth"), "2026-02");
}

TEST(Telemetry, TheBetaChannelSwitchesUsageDataOnUnlessThePresenterChose) {
    Rig r;
    EXPECT_EQ(r.telemetry->makeEvent().channel, "other") << "before any channel is set";
    r.telemetry->setChannel("direct");
    EXPECT_FALSE(r.telemetry->onByDefault());
    EXPECT_FALSE(r.telemetry->enabled());

    r.telemetry->setChannel(Telemetry::kBetaChannel);
    EXPECT_TRUE(r.telemetry->onByDefault());
    EXPECT_TRUE(r.telemetry->enabled());
    EXPECT_EQ(r.defaults->boolValue("telemetryEnabled"), true);
    EXPECT_EQ(r.telemetry->makeEvent().channel, "beta");

    r.defaults->set("telemetryEnabled", false);
    r.make();
    r.telemetry->setChannel(Telemetry::kBetaChannel);
    EXPECT_TRUE(r.telemetry->onByDefault());
    EXPECT_FALSE(r.telemetry->enabled());
}

TEST(Telemetry, AnAnswerAfterTheReporterIsGoneChangesNothing) {
    Rig r;
    r.send();
    r.telemetry.reset();
    r.sim.http->answer(200);
    EXPECT_FALSE(r.defaults->contains("telemetryLastDay")) << "the reporter was gone";
}
