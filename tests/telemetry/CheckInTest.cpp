// The check-in over real HTTP to a server on the loopback address.
#include "telemetry/Telemetry.h"

#include "support/LocalHttpServer.h"
#include "platform/desktop/QtHttpClient.h"
#include "platform/sim/SimPlatform.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

struct HttpRig {
    SimPlatform sim;
    LocalHttpServer server;
    std::unique_ptr<Telemetry> telemetry;

    explicit HttpRig(double timeout = 20.0) {
        Platform platform = sim.platform();
        platform.http = std::make_shared<QtHttpClient>();
        telemetry = std::make_unique<Telemetry>(
            platform, Telemetry::Config{server.url("/checkin"), "1.2.0", "120", timeout, true});
    }
    bool settled() {
        return QTest::qWaitFor([&] { return !telemetry->isSending(); }, 5000);
    }
};

} // namespace

TEST(CheckIn, PostsTheRecordWithoutBlocking) {
    HttpRig r;
    r.telemetry->setEnabled(true);
    r.telemetry->count(Telemetry::Feature::recording);
    r.server.answerWith("503 Service Unavailable", "Set-Cookie: session=1; Path=/\r\n");
    const Telemetry::Event expected = r.telemetry->makeEvent();

    r.telemetry->start();
    EXPECT_TRUE(r.telemetry->isSending()) << "start returns while the request is out";
    ASSERT_TRUE(r.server.waitForRequests(1));
    const LocalHttpServer::Request& request = r.server.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/checkin");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    Telemetry::Event sent = Telemetry::Event::fromJson(request.body).value_or(Telemetry::Event{});
    EXPECT_EQ(sent.channel, "direct");
    sent.channel = expected.channel;
    EXPECT_EQ(sent, expected);
    ASSERT_TRUE(r.settled());
    EXPECT_FALSE(r.sim.defaults->standard()->contains("telemetryLastDay")) << "503 is not taken";

    // The next hourly tick tries again, and the cookie offered before is not sent back.
    r.server.answerWith("204 No Content");
    r.sim.clock->advance(3600);
    ASSERT_TRUE(r.server.waitForRequests(2));
    EXPECT_FALSE(r.server.requests[1].headers.contains("cookie"));
    ASSERT_TRUE(r.settled());
    EXPECT_EQ(r.sim.defaults->standard()->stringValue("telemetryLastDay"), "2026-01-05");
    EXPECT_TRUE(r.telemetry->makeEvent().features.isEmpty());
}

TEST(CheckIn, ASilentServerTimesOutAndTheNextTickRetries) {
    HttpRig r(0.3);
    r.server.answerWith({});
    r.telemetry->start();
    ASSERT_TRUE(r.server.waitForRequests(1));
    EXPECT_TRUE(r.telemetry->isSending());
    ASSERT_TRUE(r.settled());
    EXPECT_FALSE(r.sim.defaults->standard()->contains("telemetryLastDay"));

    r.server.answerWith("200 OK");
    r.sim.clock->advance(3600);
    ASSERT_TRUE(r.server.waitForRequests(2));
    ASSERT_TRUE(r.settled());
    EXPECT_EQ(r.sim.defaults->standard()->stringValue("telemetryLastBuild"), "120");
}
