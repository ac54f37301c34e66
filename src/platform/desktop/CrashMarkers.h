#pragma once
#include "platform/CrashDiagnostics.h"

namespace vx {

// Crash reports from marker files. While subscribed, a signal handler notes a crash of this run
// in a file opened in advance: only the build, the signal's name and the exception type
// ("unknown": Linux has none). The next launch reads and removes the markers of earlier runs.
// Each running copy holds its own marker locked, so copies started meanwhile leave it alone.
class CrashMarkers final : public CrashDiagnostics {
public:
    explicit CrashMarkers(QString folder);
    // $XDG_STATE_HOME/velantrix/crashes
    static QString standardFolder();
    // A run that ends normally leaves no marker.
    ~CrashMarkers() override;
    void subscribe(QString build, Handler handler) override;

private:
    std::vector<CrashReport> collect() const;
    bool install(const QString& build);

    QString folder_;
    QString ownMarker_;
    bool installed_ = false;
};

} // namespace vx
