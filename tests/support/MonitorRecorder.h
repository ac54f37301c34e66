#pragma once
// What the test desktop's default sound output plays, heard on its monitor through parec.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace vx::desktoptest {

// Records what the default output plays, from its monitor, as 8 kHz mono samples.
class MonitorRecorder {
public:
    static constexpr int kRate = 8000;
    MonitorRecorder() {
        QObject::connect(&parec_, &QProcess::readyReadStandardOutput,
                         [this] { bytes_ += parec_.readAllStandardOutput(); });
        parec_.start("parec", {"--device=@DEFAULT_MONITOR@", "--format=s16le", "--rate=8000", "--channels=1",
                               "--latency-msec=50"});
    }
    ~MonitorRecorder() {
        parec_.kill();
        parec_.waitForFinished(2000);
    }
    bool started() { return parec_.waitForStarted(5000); }
    // The loudest sample of the last `seconds` recorded; none before that much has arrived.
    std::optional<int> peakOfLast(double seconds) const {
        const qsizetype count = qsizetype(seconds * kRate);
        if (bytes_.size() / 2 < count) return std::nullopt;
        const auto* s = reinterpret_cast<const qint16*>(bytes_.constData()) + bytes_.size() / 2 - count;
        int peak = 0;
        for (qsizetype i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(int(s[i])));
        return peak;
    }
    // The longest run of samples quieter than `below` within the last `seconds` recorded, in
    // seconds; none before that much has arrived.
    std::optional<double> longestQuietOfLast(double seconds, int below) const {
        const qsizetype count = qsizetype(seconds * kRate);
        if (bytes_.size() / 2 < count) return std::nullopt;
        const auto* s = reinterpret_cast<const qint16*>(bytes_.constData()) + bytes_.size() / 2 - count;
        qsizetype run = 0, longest = 0;
        for (qsizetype i = 0; i < count; ++i) {
            run = std::abs(int(s[i])) < below ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return double(longest) / kRate;
    }
    // Runs the event loop until `done` holds, for at most `seconds`.
    static bool waitFor(const std::function<bool()>& done, double seconds) {
        for (QDeadlineTimer deadline(qint64(seconds * 1000)); !deadline.hasExpired();) {
            if (done()) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return done();
    }

private:
    QProcess parec_;
    QByteArray bytes_;
};

} // namespace vx::desktoptest
