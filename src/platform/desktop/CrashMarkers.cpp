#include "platform/desktop/CrashMarkers.h"
#include "base/LogCategories.h"

#include "base/Async.h"
#include "base/TraceLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

constexpr int kHandled[] = {SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGBUS, SIGSEGV};
constexpr std::size_t kMaxBuild = 100;
constexpr qsizetype kMaxMarker = 1024;

// State the handler reads; all of it is set before the handlers are installed.
int markerFd = -1;
char buildLine[kMaxBuild + 2];
struct sigaction previous[std::size(kHandled)];
std::atomic_flag noted = ATOMIC_FLAG_INIT;
const CrashMarkers* active = nullptr;

void append(char* out, std::size_t& n, std::size_t capacity, const char* text) {
    while (*text && n < capacity)
        out[n++] = *text++;
}

// Async-signal-safe: copies into a stack buffer, one write, then the earlier disposition ends the
// process as it would have (core dump, sanitizer report).
void onCrash(int signal) {
    if (!noted.test_and_set()) {
        char record[sizeof buildLine + 32];
        std::size_t n = 0;
        const char* name = crashSignalName(signal);
        append(record, n, sizeof record, buildLine);
        append(record, n, sizeof record, name ? name : "unknown");
        append(record, n, sizeof record, "\nunknown\n");
        [[maybe_unused]] const auto written = ::write(markerFd, record, n);
    }
    for (std::size_t i = 0; i < std::size(kHandled); ++i)
        if (kHandled[i] == signal) ::sigaction(signal, &previous[i], nullptr);
    ::raise(signal);
}

// Printable ASCII only, so the build stays one line of the marker.
void setBuildLine(const QString& build) {
    std::size_t n = 0;
    for (const QChar c : build) {
        if (n == kMaxBuild) break;
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) buildLine[n++] = char(c.unicode());
    }
    buildLine[n++] = '\n';
    buildLine[n] = '\0';
}

CrashReport parseMarker(const QByteArray& marker) {
    const QList<QByteArray> lines = marker.split('\n');
    return {QString::fromUtf8(lines.value(0)).left(qsizetype(kMaxBuild)), std::nullopt,
            crashSignalNumber(lines.value(1))};
}

} // namespace

CrashMarkers::CrashMarkers(QString folder) : folder_(std::move(folder)) {}

QString CrashMarkers::standardFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state)) state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("velantrix/crashes"));
}

CrashMarkers::~CrashMarkers() {
    if (!installed_) return;
    for (std::size_t i = 0; i < std::size(kHandled); ++i)
        ::sigaction(kHandled[i], &previous[i], nullptr);
    ::close(markerFd);
    markerFd = -1;
    ::unlink(QFile::encodeName(ownMarker_).constData());
    noted.clear();
    active = nullptr;
}

void CrashMarkers::subscribe(QString build, Handler handler) {
    if (active) {
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("Velantrix: crash reports already have a subscriber");
        return;
    }
    if (!QDir().mkpath(folder_) ||
        !QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("Velantrix: no crash reports: cannot use %1").arg(folder_);
        return;
    }
    std::vector<CrashReport> earlier = collect();
    if (!install(build))
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("Velantrix: no crash reports: %1").arg(qt_error_string(errno));
    if (!earlier.empty() && handler)
        onMain([handler = std::move(handler), earlier = std::move(earlier)] { handler(earlier); });
}

std::vector<CrashReport> CrashMarkers::collect() const {
    std::vector<CrashReport> reports;
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({QStringLiteral("*.crash")}, QDir::Files, QDir::Name)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // A running copy holds its marker locked; one that another launch took is already unlinked.
        struct stat info {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_nlink > 0) {
            QByteArray marker(kMaxMarker, '\0');
            const ssize_t n = ::read(fd, marker.data(), marker.size());
            ::unlink(path.constData());
            if (n > 0) reports.push_back(parseMarker(marker.left(n)));
        }
        ::close(fd);
    }
    return reports;
}

bool CrashMarkers::install(const QString& build) {
    const QString base =
        QDir(folder_).filePath(QStringLiteral("%1-%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    // Locked before it gets the name that launches look for.
    const QByteArray pending = QFile::encodeName(base + QStringLiteral(".tmp"));
    const QByteArray marker = QFile::encodeName(base + QStringLiteral(".crash"));
    const int fd = ::open(pending.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(pending.constData(), marker.constData()) != 0) {
        const int saved = errno;
        ::unlink(pending.constData());
        ::close(fd);
        errno = saved;
        return false;
    }
    markerFd = fd;
    setBuildLine(build);
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kHandled); ++i)
        ::sigaction(kHandled[i], &action, &previous[i]);
    ownMarker_ = QFile::decodeName(marker);
    installed_ = true;
    active = this;
    return true;
}

} // namespace vx
