#include "shell/QuitSignals.h"
#include "base/LogCategories.h"

#include "base/TraceLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
volatile sig_atomic_t writeEnd = -1;
struct sigaction previous[std::size(kSignals)];

// Async-signal-safe: one write to a non-blocking socket. A full socket drops the byte, which is
// harmless while earlier bytes are still waiting to be read.
void onSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) [[maybe_unused]]
        auto n = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (writeEnd >= 0) {
        qCWarning(lcShell).noquote() << QStringLiteral("Velantrix: quit signals are already handled");
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) {
        qCWarning(lcShell).noquote()
            << QStringLiteral("Velantrix: cannot watch quit signals: %1").arg(qt_error_string(errno));
        fds_[0] = fds_[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);
    writeEnd = fds_[0];

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    writeEnd = -1;
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void QuitSignals::drain() {
    unsigned char bytes[16];
    ssize_t n;
    while ((n = ::read(fds_[1], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            Q_EMIT quitRequested(bytes[i]);
}

} // namespace vx
