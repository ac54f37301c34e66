#include "shell/SingleInstance.h"
#include "shell/LaterCopy.h"
#include "base/Async.h"
#include "base/TraceLog.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <optional>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vx;
using namespace vx::test;

namespace {

struct Copies {
    QTemporaryDir runtime;
    std::unique_ptr<SingleInstance> first = make(":7");
    std::unique_ptr<SingleInstance> later = make(":7");

    std::unique_ptr<SingleInstance> make(const QString& display) {
        return std::make_unique<SingleInstance>(runtime.path(), display);
    }
};

// Writes raw bytes to the first copy's socket the way a foreign client would.
void sendRaw(const QString& path, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}

// A holder of the lock that hears a later copy and never answers (its main thread is busy).
struct MuteHolder {
    QLockFile lock;
    QLocalServer server;
    int requests = 0;

    explicit MuteHolder(const SingleInstance& copy) : lock(copy.lockPath()) {
        EXPECT_TRUE(lock.tryLock(0));
        QLocalServer::removeServer(copy.socketPath());
        EXPECT_TRUE(server.listen(copy.socketPath()));
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this] {
            while (QLocalSocket* s = server.nextPendingConnection())
                QObject::connect(s, &QIODevice::readyRead, s, [this, s] {
                    if (s->canReadLine() && s->readLine() == "activate\n") ++requests;
                });
        });
    }
};

} // namespace

// A later copy decides before it makes anything, and ends as soon as the running copy has come
// forward: also when that copy took the lock a moment before it listens (two copies started at
// once). One that is quitting (no answer, lock still held) is waited for, and given way to only
// after three seconds; one that hears and never answers is asked once.
TEST(SingleInstance, ALaterCopyTakesItsTurnBeforeMakingAnything) {
    enum class Holder { answering, listensLate, quitting, mute };
    const struct {
        const char* what;
        Holder holder;
        double firstEndsAfter; // seconds until the first copy ends; negative: never
        bool ours;
        double answeredAfter;
        int requests; // how often the first copy was asked to come forward
    } cases[] = {
        {"running copy", Holder::answering, -1, false, 0, 1},
        {"copy that listens half a second after taking the lock", Holder::listensLate, -1, false, 0.5, 1},
        {"quitting copy that ends", Holder::quitting, 1.0, true, 1.0, 0},
        {"quitting copy that stays", Holder::quitting, -1, false, 3.0, 0},
        {"copy that never answers", Holder::mute, -1, false, 3.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Copies copies;
        std::optional<MuteHolder> mute;
        QLockFile early(copies.first->lockPath()); // the lock, taken before the first copy listens
        if (c.holder == Holder::listensLate)
            ASSERT_TRUE(early.tryLock(0));
        else if (c.holder == Holder::mute)
            mute.emplace(*copies.first);
        else
            ASSERT_TRUE(copies.first->claim());
        if (c.holder == Holder::quitting) copies.first->stopAnswering();
        QSignalSpy activated(copies.first.get(), &SingleInstance::activateRequested);
        LogCapture log;
        LaterCopy turn(std::move(copies.later));
        const double start = turn.clock->now();
        if (c.holder == Holder::listensLate) {
            turn.run(0.45);
            EXPECT_FALSE(turn.stays.has_value());
            early.unlock();
            ASSERT_TRUE(copies.first->claim());
        }
        if (c.firstEndsAfter >= 0) {
            turn.run(c.firstEndsAfter - 0.05);
            EXPECT_FALSE(turn.stays.has_value());
            copies.first.reset();
        }
        turn.run(5);
        ASSERT_TRUE(turn.stays.has_value());
        EXPECT_EQ(*turn.stays, c.ours);
        EXPECT_NEAR(turn.answeredAt - start, c.answeredAfter, 0.11);
        EXPECT_EQ(turn.instance->isFirst(), c.ours);
        EXPECT_EQ(log.traces,
                  c.ours ? QStringList{} : QStringList{"another copy is running, quitting this one"});
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(mute ? mute->requests : int(activated.size()), c.requests);
    }
}

TEST(SingleInstance, LaterCopyBringsTheFirstForwardAndQuits) {
    Copies c;
    ASSERT_TRUE(c.first->claim());
    EXPECT_TRUE(c.first->isFirst());
    EXPECT_FALSE(c.later->claim());
    EXPECT_FALSE(c.first->anotherCopyRuns()) << "the first copy stays";

    QSignalSpy activated(c.first.get(), &SingleInstance::activateRequested);
    LogCapture log;
    EXPECT_TRUE(c.later->anotherCopyRuns());
    EXPECT_EQ(log.traces, QStringList{"another copy is running, quitting this one"});
    ASSERT_TRUE(activated.wait(2000));

    // Another display is another session: its copy runs too.
    EXPECT_TRUE(c.make(":8")->claim());

    // Only this user may reach the socket.
    const QFileInfo socket(c.first->socketPath());
    ASSERT_TRUE(socket.exists());
    EXPECT_EQ(socket.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST(SingleInstance, FirstCopyGoneBeforeTheCheckLetsTheLaterStay) {
    // A relaunched copy starts while the old one is still quitting.
    Copies c;
    ASSERT_TRUE(c.first->claim());
    ASSERT_FALSE(c.later->claim());
    const QString socketPath = c.first->socketPath();
    c.first.reset();
    // A socket file left behind by a copy that died must not stop the next one listening.
    QFile(socketPath).open(QIODevice::WriteOnly);

    LogCapture log;
    EXPECT_FALSE(c.later->anotherCopyRuns());
    EXPECT_TRUE(log.traces.isEmpty());
    EXPECT_TRUE(c.later->isFirst());
    QSignalSpy activated(c.later.get(), &SingleInstance::activateRequested);
    EXPECT_TRUE(c.make(":7")->anotherCopyRuns());
    EXPECT_TRUE(activated.wait(2000));
}

TEST(SingleInstance, QuitRequestNamesTheAskingProcess) {
    Copies c;
    ASSERT_TRUE(c.first->claim());
    QSignalSpy quit(c.first.get(), &SingleInstance::quitRequested);
    EXPECT_TRUE(c.later->send(SingleInstance::kQuit));
    ASSERT_TRUE(quit.wait(2000));
    EXPECT_EQ(quit.at(0).at(0).toString(), QStringLiteral("pid %1").arg(::getpid()));
}

TEST(SingleInstance, RefusesAnythingButTheKnownWords) {
    Copies c;
    ASSERT_TRUE(c.first->claim());
    QSignalSpy activated(c.first.get(), &SingleInstance::activateRequested);
    QSignalSpy quit(c.first.get(), &SingleInstance::quitRequested);
    const struct {
        QByteArray bytes;
        bool refused; // logged as refused (rather than just never finished)
    } cases[] = {
        {"hello\n", true},           {"QUIT\n", true},
        {"quit now\n", true},        {QByteArray("quit\0\n", 6), true},
        {QByteArray(40, 'q'), true}, {"quit", false}, // never finished with a newline
    };
    for (const auto& item : cases) {
        LogCapture log;
        sendRaw(c.first->socketPath(), item.bytes);
        // A good message after the bad one shows the server still answers and the bad one did nothing.
        ASSERT_TRUE(c.later->send(SingleInstance::kActivate));
        ASSERT_TRUE(activated.wait(2000)) << item.bytes.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(activated.count(), 1) << item.bytes.toStdString();
        EXPECT_EQ(quit.count(), 0) << item.bytes.toStdString();
        EXPECT_EQ(log.lines.filter("refused").size(), item.refused ? 1 : 0) << item.bytes.toStdString();
        activated.clear();
    }
}

TEST(SingleInstance, NamesPerDisplay) {
    const std::pair<const char*, const char*> cases[] = {
        {":0", "app.velantrix.Velantrix-0"},
        {":0.0", "app.velantrix.Velantrix-0"},
        {"localhost:10.1", "app.velantrix.Velantrix-localhost_10"},
        {"", "app.velantrix.Velantrix"},
        {"../x/:1", "app.velantrix.Velantrix-.._x__1"},
    };
    for (const auto& [display, name] : cases)
        EXPECT_EQ(SingleInstance::baseName(display), name) << display;
}

TEST(SingleInstance, StartingAnotherCopyReportsFailure) {
    EXPECT_EQ(startDetachedProgram("/bin/true", {"--show-welcome"}), std::nullopt);
    const auto failed = startDetachedProgram("/nonexistent/velantrix", {});
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->isEmpty());
}
