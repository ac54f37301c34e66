#include "shell/SingleInstance.h"
#include "base/LogCategories.h"

#include "base/AppId.h"
#include "base/Async.h"
#include "base/TraceLog.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <coroutine>
#include <sys/socket.h>

namespace vx {

namespace {

// A peer that connects and says nothing is dropped after this long.
constexpr int kIdleDropMs = 2000;
constexpr int kConnectWaitMs = 1000;
// How often a later copy asks again, for the lock and for an answer, while the holder gives none.
constexpr double kRetrySeconds = 0.1;

void traceGivingWay() {
    trace(QStringLiteral("another copy is running, quitting this one"));
}

// How a request to the holder of the lock went.
enum class Reply {
    answered,   // it said "ok"
    refused,    // none listens (it is quitting), or it closed without answering
    unanswered, // it has the request but said nothing in time (it is starting, or busy)
};

// Suspends until the next wake-up; wake-ups while it runs are merged into one. Resumes from the
// event loop, never inside the signal that woke it.
class Wake {
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { state_->handle = h; }
    void await_resume() const noexcept {}
    std::function<void()> waker() const {
        return [state = state_] {
            if (auto h = std::exchange(state->handle, {})) onMain([h] { h.resume(); });
        };
    }

private:
    struct State {
        std::coroutine_handle<> handle;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Says `word` to the copy listening at `path` and waits up to `timeout` on `clock` for its answer.
QCoro::Task<Reply> ask(QString path, const char* word, std::shared_ptr<Clock> clock, double timeout) {
    QLocalSocket socket;
    Wake wake;
    const auto woken = wake.waker();
    QObject::connect(&socket, &QLocalSocket::connected, &socket, woken);
    QObject::connect(&socket, &QLocalSocket::disconnected, &socket, woken);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &socket, woken);
    QObject::connect(&socket, &QIODevice::readyRead, &socket, woken);
    const TimerId timer = clock->schedule(std::max(0.0, timeout), woken);
    const double until = clock->now() + timeout;
    bool written = false;
    socket.connectToServer(path);
    Reply reply = Reply::refused;
    for (;;) {
        if (socket.canReadLine()) {
            reply = socket.readLine().trimmed() == SingleInstance::kAnswered ? Reply::answered : Reply::refused;
            break;
        }
        if (socket.state() == QLocalSocket::UnconnectedState) {
            reply = Reply::refused;
            break;
        }
        if (socket.state() == QLocalSocket::ConnectedState && !written) {
            written = true;
            socket.write(QByteArray(word) + '\n');
        }
        if (clock->now() >= until) {
            reply = written ? Reply::unanswered : Reply::refused;
            break;
        }
        co_await wake;
    }
    clock->cancel(timer);
    socket.abort();
    co_return reply;
}

QString peerRequester(const QLocalSocket* socket) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
        cred.pid <= 0)
        return {};
    return QStringLiteral("pid %1").arg(cred.pid);
}

} // namespace

SingleInstance::SingleInstance(QString runtimeFolder, QString display, QObject* parent)
    : QObject(parent), folder_(std::move(runtimeFolder)) {
    if (folder_.isEmpty()) folder_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    base_ = baseName(display);
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

QString SingleInstance::baseName(const QString& display) {
    // ":0" and ":0.0" are the same display: the screen number is dropped.
    static const QRegularExpression form(QStringLiteral("^([^:]*):(\\d+)(\\.\\d+)?$"));
    QString name = display;
    if (const auto m = form.match(display); m.hasMatch())
        name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1) + QLatin1Char('_') + m.captured(2);
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    name.replace(unsafe, QStringLiteral("_"));
    name.truncate(48);
    const QString id = QString::fromLatin1(kAppId);
    return name.isEmpty() ? id : id + QLatin1Char('-') + name;
}

QString SingleInstance::lockPath() const {
    return folder_ + QLatin1Char('/') + base_ + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const {
    return folder_ + QLatin1Char('/') + base_ + QStringLiteral(".socket");
}

bool SingleInstance::claim() {
    if (server_ || lock_) return true;
    if (folder_.isEmpty()) {
        qCWarning(lcShell).noquote() << QStringLiteral(
            "Velantrix: no runtime folder, so a second copy cannot be noticed");
        return true;
    }
    auto lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a copy that died is taken over (its process no longer exists); age alone
    // never makes a lock stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) return false;
        qCWarning(lcShell).noquote()
            << QStringLiteral("Velantrix: cannot use the instance lock %1").arg(lockPath());
        return true;
    }
    lock_ = std::move(lock);

    // The lock is ours, so a socket file still there belongs to a copy that died.
    QLocalServer::removeServer(socketPath());
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        qCWarning(lcShell).noquote()
            << QStringLiteral("Velantrix: cannot listen on %1: %2").arg(socketPath(), server->errorString());
        delete server;
        return true;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    server_ = server;
    return true;
}

bool SingleInstance::anotherCopyRuns() {
    if (claim()) return false;
    traceGivingWay();
    send(kActivate);
    return true;
}

QCoro::Task<bool> SingleInstance::takeTurn(std::shared_ptr<Clock> clock) {
    if (claim()) co_return true;
    const auto alive = lifetime_.token();
    const double until = clock->now() + kCheckDelayMs / 1000.0;
    // A copy that answers comes forward, and this one ends as soon as it has.
    Reply reply = Reply::refused;
    for (;;) {
        reply = co_await ask(socketPath(), kActivate, clock, until - clock->now());
        if (!alive) co_return false;
        if (reply == Reply::answered) {
            traceGivingWay();
            co_return false;
        }
        if (claim()) co_return true;
        if (clock->now() >= until) break;
        co_await sleepFor(clock, kRetrySeconds);
        if (!alive) co_return false;
        if (clock->now() >= until) break;
    }
    // A request the holder has not answered yet stays with it; it is not asked twice.
    if (reply != Reply::unanswered) co_return !anotherCopyRuns();
    if (claim()) co_return true;
    traceGivingWay();
    co_return false;
}

void SingleInstance::stopAnswering() {
    if (server_) server_->close();
}

void SingleInstance::letGo() {
    stopAnswering();
    lock_.reset();
}

bool SingleInstance::send(const char* word) const {
    Q_ASSERT(qstrcmp(word, kActivate) == 0 || qstrcmp(word, kQuit) == 0);
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kConnectWaitMs)) return false;
    socket.write(QByteArray(word) + '\n');
    const bool written = socket.waitForBytesWritten(kConnectWaitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return written;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] { readFrom(socket, buffer); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kIdleDropMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0) readFrom(socket, buffer);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket, const std::shared_ptr<QByteArray>& buffer) {
    if (buffer->contains('\n')) return; // already handled; the peer is closing
    buffer->append(socket->read(kMaxMessage - buffer->size()));
    const qsizetype end = buffer->indexOf('\n');
    if (end < 0) {
        if (buffer->size() < kMaxMessage) return;
        qCWarning(lcShell).noquote() << QStringLiteral(
            "Velantrix: refused an over-long message from another process");
        socket->abort();
        return;
    }
    const QByteArray word = buffer->left(end);
    if (word == kActivate) {
        Q_EMIT activateRequested();
    } else if (word == kQuit) {
        Q_EMIT quitRequested(peerRequester(socket));
    } else {
        qCWarning(lcShell).noquote() << QStringLiteral(
            "Velantrix: refused an unknown message from another process");
        socket->abort();
        return;
    }
    // Written once the request is handled, so the asking copy ends after this one came forward.
    socket->write(QByteArray(kAnswered) + '\n');
    socket->disconnectFromServer();
}

std::optional<QString> startDetachedProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached()) return std::nullopt;
    const QString reason = process.errorString();
    return reason.isEmpty() ? QStringLiteral("%1 could not be started").arg(program) : reason;
}

std::optional<QString> relaunchProgram() {
    return startDetachedProgram(QCoreApplication::applicationFilePath(),
                                QCoreApplication::arguments().mid(1));
}

} // namespace vx
