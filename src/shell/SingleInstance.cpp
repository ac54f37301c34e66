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

#include <sys/socket.h>

namespace vx {

namespace {

// A peer that connects and says nothing is dropped after this long.
constexpr int kIdleDropMs = 2000;
constexpr int kConnectWaitMs = 1000;
// How often a later copy asks again for the lock of a copy that is quitting.
constexpr double kRetrySeconds = 0.1;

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
    trace(QStringLiteral("another copy is running, quitting this one"));
    send(kActivate);
    return true;
}

QCoro::Task<bool> SingleInstance::takeTurn(std::shared_ptr<Clock> clock) {
    if (claim()) co_return true;
    // A copy that answers comes forward at once.
    if (send(kActivate)) {
        trace(QStringLiteral("another copy is running, quitting this one"));
        co_return false;
    }
    const auto alive = lifetime_.token();
    const double until = clock->now() + kCheckDelayMs / 1000.0;
    while (clock->now() < until) {
        co_await sleepFor(clock, kRetrySeconds);
        if (!alive) co_return false;
        if (claim()) co_return true;
    }
    co_return !anotherCopyRuns();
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
