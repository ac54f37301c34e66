#pragma once
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vx {

// What is kept of one crash: the build that crashed, its exception type (none on Linux) and the
// signal that ended it.
struct CrashReport {
    QString build;
    std::optional<int> exceptionType;
    std::optional<int> signal;
    bool operator==(const CrashReport&) const = default;
};

// Crashes of this program, each reported at the launch after it.
class CrashDiagnostics {
public:
    using Handler = std::function<void(std::vector<CrashReport>)>;
    virtual ~CrashDiagnostics() = default;
    // Starts noting crashes of this run under `build`, and hands the crashes of earlier runs to
    // `handler` on the main thread, later than this call. One subscriber at a time per process.
    virtual void subscribe(QString build, Handler handler) = 0;
};

// The name of a signal that ends a crashed program ("SIGSEGV"), or null for any other signal.
// Safe to call from a signal handler.
const char* crashSignalName(int signal);
std::optional<int> crashSignalNumber(QByteArrayView name);

} // namespace vx
