#pragma once
#include "base/Lifetime.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace vx {

class Clock;

// One running copy per user and X display. The first copy holds a lock file and listens on a
// local socket next to it (both in the runtime folder, reachable by this user only); a later copy
// asks it to come forward and quits once it has answered "ok". Another process may also ask the
// running copy to quit: that explicit request is the only one that counts as being asked to quit
// by another process.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // How long a later copy waits for a copy that holds the lock but no longer answers.
    static constexpr int kCheckDelayMs = 3000;
    static constexpr const char* kActivate = "activate";
    static constexpr const char* kQuit = "quit";
    // The running copy's answer once it has done what it was asked.
    static constexpr const char* kAnswered = "ok";
    // Longest message accepted on the socket, newline included.
    static constexpr int kMaxMessage = 16;

    // `runtimeFolder` empty: the user's runtime folder. `display` empty: $DISPLAY.
    explicit SingleInstance(QString runtimeFolder = {}, QString display = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens, unless another copy holds it. True when this copy is the first.
    // Called at launch so that the copy started first wins.
    bool claim();
    bool isFirst() const { return server_ != nullptr; }

    // At launch, before anything of this copy is made: true when this copy is the one to run.
    // Otherwise the answer is false once the running copy has answered the request to come
    // forward (the trace line is written). A holder of the lock that does not answer is starting
    // (two copies started at once) or quitting (a relaunch starts the new copy just before the old
    // one ends): both the lock and the holder are asked again until kCheckDelayMs have passed,
    // and only then does this copy give way.
    QCoro::Task<bool> takeTurn(std::shared_ptr<Clock> clock);

    // A copy about to end answers no other copy (one started now waits for its lock instead of
    // handing over to it), but keeps the lock until it ends.
    void stopAnswering();
    // A copy that relaunches lets go of its lock too, so the new copy takes it at once.
    void letGo();

    // The last look of a later copy's turn: when another copy still holds the lock, writes the trace
    // line, asks that copy to come forward and returns true (this copy gives way). A copy that held the lock
    // and has quitted since no longer counts: this one claims it and stays.
    bool anotherCopyRuns();

    // Sends one word to the copy that holds the lock without waiting for its answer. False when
    // none listens or it failed.
    bool send(const char* word) const;

    QString lockPath() const;
    QString socketPath() const;

    // The names used in the runtime folder for a display, e.g. "app.velantrix.Velantrix-0".
    static QString baseName(const QString& display);

Q_SIGNALS:
    // Another copy was started and wants this one in front.
    void activateRequested();
    // Another process asked this one to quit; `requester` is "pid " and its process id, or empty
    // when the peer cannot be told.
    void quitRequested(const QString& requester);

private:
    void acceptConnection();
    void readFrom(QLocalSocket* socket, const std::shared_ptr<QByteArray>& buffer);

    QString folder_;
    QString base_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    Lifetime lifetime_; // last: ends first
};

// Starts a new copy of this program with the arguments it was started with. None on success,
// else the reason, for the "could not reopen" line.
std::optional<QString> relaunchProgram();
// The same for a given program and arguments.
std::optional<QString> startDetachedProgram(const QString& program, const QStringList& arguments);

} // namespace vx
