#pragma once
#include <QObject>
#include <memory>

class QSocketNotifier;

namespace vx {

// SIGTERM and SIGINT (kill, Ctrl+C, a session that ends by signal) become a plain quit request on
// the main thread. The handler only writes the signal number into a socket pair; everything else
// happens when the main loop reads it. One instance per process; the previous handlers come back
// when it goes away.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // False when the handlers could not be installed (the signals keep their default action).
    bool isInstalled() const { return notifier_ != nullptr; }

Q_SIGNALS:
    // A plain quit, never a relaunch. `signal` is the signal number received.
    void quitRequested(int signal);

private:
    void drain();

    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vx
