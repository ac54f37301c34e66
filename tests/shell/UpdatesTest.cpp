#include "shell/Updates.h"
#include "base/Defaults.h"
#include "base/TraceLog.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// A minimal HTTP/1.1 responder on 127.0.0.1: one canned answer per path, "/hang" never answers.
class Responder : public QObject {
public:
    Responder() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void answer(const QByteArray& path, const QByteArray& body, const QByteArray& extraHeaders = {},
                const QByteArray& status = "200 OK", bool withLength = true) {
        QByteArray head =
            "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nConnection: close\r\n";
        if (withLength) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        answers_[path] = head + extraHeaders + "\r\n" + body;
    }
    QList<QByteArray> requests;

private:
    void serve(QTcpSocket* socket) {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        requests << buffer;
        const QByteArray path = buffer.split(' ').value(1);
        pending_.remove(socket);
        if (path == "/hang") return;
        socket->write(
            answers_.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        socket->disconnectFromHost();
    }
    QTcpServer server_;
    QHash<QByteArray, QByteArray> answers_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

struct Fixture {
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::shared_ptr<Defaults> settings = Defaults::inMemory("standard");
    Responder http;
    Updates updates{{.clock = clock, .currentVersion = "0.1.0", .maxBytes = 1024, .allowLoopbackHttp = true}};

    Fixture() { updates.useSettings(settings); }
    void feedAt(const QString& path) { settings->set(Updates::kFeedKey, http.url(path)); }
    UpdateCheck check() {
        QSignalSpy done(&updates, &Updates::resultReady);
        updates.checkForUpdates();
        if (done.isEmpty()) EXPECT_TRUE(done.wait(5000));
        return done.isEmpty() ? UpdateCheck{} : done.at(0).at(0).value<UpdateCheck>();
    }
};

QByteArray feed(const char* version, const char* url = "https://velantrix.example/download") {
    return QStringLiteral(R"({"version": "%1", "url": "%2"})").arg(version, url).toUtf8();
}

} // namespace

TEST(Updates, ComparesTheFeedWithThisVersion) {
    Fixture f;
    f.http.answer("/newer", feed("0.2.0"), "Set-Cookie: session=1\r\n");
    f.http.answer("/same", feed("0.1.0"));
    f.http.answer("/older", feed("0.0.9"));
    f.http.answer("/moved", {}, "Location: /newer\r\n", "302 Found");

    f.feedAt("/newer");
    UpdateCheck newer = f.check();
    EXPECT_EQ(newer.outcome, UpdateCheck::Outcome::newer);
    EXPECT_EQ(newer.latest, "0.2.0");
    EXPECT_EQ(newer.page, QUrl("https://velantrix.example/download"));
    EXPECT_EQ(newer.message, "Velantrix 0.2.0 is available. You have version 0.1.0.");

    for (const char* path : {"/same", "/older"}) {
        f.feedAt(path);
        EXPECT_EQ(f.check().outcome, UpdateCheck::Outcome::upToDate) << path;
    }
    EXPECT_EQ(f.check().message, "Velantrix 0.1.0 is up to date.");
    // Cookies are neither kept nor sent.
    for (const QByteArray& request : f.http.requests)
        EXPECT_FALSE(request.toLower().contains("\r\ncookie:"));

    f.feedAt("/moved");
    EXPECT_EQ(f.check().outcome, UpdateCheck::Outcome::newer) << "an allowed redirect is followed";
}

TEST(Updates, BadAnswersFailWithAReason) {
    Fixture f;
    const QByteArray big =
        R"({"version": "9.0", "url": "https://velantrix.example/", "pad": ")" + QByteArray(2000, 'x') + "\"}";
    const struct {
        QByteArray path, body, headers, status;
        bool withLength;
        const char* reason;
    } cases[] = {
        {"/garbage", "<html>not a feed</html>", {}, "200 OK", true, "gives no version"},
        {"/suffix", feed("0.2.0-beta"), {}, "200 OK", true, "gives no version"},
        {"/plainpage",
         feed("0.2.0", "http://velantrix.example/"),
         {},
         "200 OK",
         true,
         "no https download page"},
        {"/script", feed("0.2.0", "javascript:alert(1)"), {}, "200 OK", true, "no https download page"},
        {"/big", big, {}, "200 OK", true, "too large"},
        {"/bigstream", big, {}, "200 OK", false, "too large"},
        {"/downgrade",
         {},
         "Location: http://updates.velantrix.example/feed\r\n",
         "302 Found",
         true,
         "redirect"},
        {"/missing", {}, {}, "404 Not Found", true, "404"},
    };
    for (const auto& c : cases)
        f.http.answer(c.path, c.body, c.headers, c.status, c.withLength);
    for (const auto& c : cases) {
        f.feedAt(QString::fromLatin1(c.path));
        const UpdateCheck result = f.check();
        EXPECT_EQ(result.outcome, UpdateCheck::Outcome::failed) << c.path.data();
        EXPECT_TRUE(result.message.startsWith("Velantrix couldn't check for updates: ")) << c.path.data();
        EXPECT_TRUE(result.message.contains(c.reason))
            << c.path.data() << ": " << result.message.toStdString();
    }
}

TEST(Updates, SlowServerTimesOut) {
    Fixture f;
    f.feedAt("/hang");
    QSignalSpy done(&f.updates, &Updates::resultReady);
    f.updates.checkForUpdates();
    EXPECT_TRUE(f.updates.isChecking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.http.requests.isEmpty(); }, 5000));
    f.clock->advance(19.9);
    EXPECT_TRUE(done.isEmpty());
    f.clock->advance(0.2);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<UpdateCheck>().message,
              "Velantrix couldn't check for updates: the server took too long to answer.");
    EXPECT_FALSE(f.updates.isChecking());
}

TEST(Updates, WithoutAFeedNothingIsOffered) {
    Fixture f;
    const UpdateCheck none = f.check();
    EXPECT_EQ(none.outcome, UpdateCheck::Outcome::noFeed);
    EXPECT_EQ(none.message, "No update feed is set, so Velantrix doesn't look for updates.");

    // Scheduled checks stay quiet unless something newer is found.
    QSignalSpy shown(&f.updates, &Updates::resultReady);
    f.updates.start();
    f.clock->advance(60);
    EXPECT_TRUE(shown.isEmpty());
    f.http.answer("/same", feed("0.1.0"));
    f.feedAt("/same");
    f.clock->advance(24 * 3600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.updates.isChecking(); }, 5000));
    EXPECT_TRUE(shown.isEmpty());
    f.http.answer("/same", feed("1.0"));
    f.clock->advance(24 * 3600);
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(shown.at(0).at(0).value<UpdateCheck>().outcome, UpdateCheck::Outcome::newer);
}

TEST(Updates, OnlyHttpsFeedsOutsideTests) {
    Updates strict({.clock = std::make_shared<SteppedClock>(), .currentVersion = "0.1.0"});
    auto settings = Defaults::inMemory("standard");
    strict.useSettings(settings);
    QSignalSpy done(&strict, &Updates::resultReady);
    for (const char* address : {"http://127.0.0.1:1/feed", "ftp://velantrix.example/feed", "not a url"}) {
        settings->set(Updates::kFeedKey, QString::fromLatin1(address));
        strict.checkForUpdates();
        ASSERT_EQ(done.count(), 1) << address;
        EXPECT_TRUE(done.takeFirst().at(0).value<UpdateCheck>().message.contains("must begin with https://"))
            << address;
    }
}
