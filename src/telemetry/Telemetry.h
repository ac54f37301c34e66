#pragma once
#include "base/Lifetime.h"
#include "base/Clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

namespace vx {

class CrashDiagnostics;
class Defaults;
class HttpClient;
struct CrashReport;
struct Platform;

// The usage reporter. It posts one small check-in a day to the build's check-in address, under a
// random identifier that changes every calendar month; feature counts and crash summaries ride
// along only while the presenter has switched usage data on. Without a check-in address it is
// inert: nothing is counted, stored, subscribed or sent. Main thread only.
class Telemetry : public QObject {
    Q_OBJECT
public:
    // The counted features, in their fixed order.
    enum class Feature {
        screenShown,
        windowShown,
        focusedWindow,
        followMode,
        pinnedSource,
        sceneApplied,
        profileSwitched,
        recording,
        liveCaptions,
        countdown,
        holdMusic,
        freeze,
    };
    static constexpr int kFeatureCount = 12;
    // The key a feature is counted and sent under ("screen_shown").
    static QString key(Feature feature);

    // The summary of one crash; every field is text.
    struct Crash {
        QString version; // the build that crashed
        QString type;    // the exception type's name, "unknown" when there is none
        QString signal;  // the signal's name, "unknown" when there is none
        bool operator==(const Crash&) const = default;
    };

    // The check-in record.
    struct Event {
        int v = 1;
        QString id;      // this month's random identifier
        QString day;     // "yyyy-MM-dd" in UTC
        QString channel; // "direct", "beta", or "other" before a channel is set
        QString version;
        QString build;
        QString os; // "major.minor" of the running system
        QMap<QString, qint64> features;
        QList<Crash> crashes;
        bool operator==(const Event&) const = default;

        // The check-in body: compact JSON, fields in the order above.
        QByteArray body() const;
        // Pretty-printed with every object's keys sorted, for the presenter to read.
        QByteArray displayText() const;
        // None unless every key is present with a value of its type.
        static std::optional<Event> fromJson(const QByteArray& json);
    };

    // "yyyy-MM-dd" of a moment in UTC, whatever the local time zone.
    static QString dayString(const QDateTime& moment);
    // "major.minor" of a version such as "6.1.0-18-amd64"; "0.0" when it has no number.
    static QString osText(const QString& systemVersion);
    static Crash crashRecord(const QString& build, std::optional<int> exceptionType,
                             std::optional<int> signal);
    // A stored crash list; empty when it is missing or any crash in it is malformed.
    static QList<Crash> decodeCrashes(const QByteArray& json);
    static QByteArray encodeCrashes(const QList<Crash>& crashes);
    // The check-in address when `text` is an https address (exactly "https", so not "HTTPS").
    static std::optional<QUrl> configuredEndpoint(const QString& text, bool allowLoopbackHttp = false);

    static constexpr const char* kBetaChannel = "beta";

    // What the build says about itself.
    struct Config {
        QString endpoint; // the check-in address; anything but https leaves the reporter inert
        QString version;  // "0" when empty
        QString build;    // "0" when empty
        double timeout = 20.0;
        // Plain http to the loopback address counts too (tests with a local server).
        bool allowLoopbackHttp = false;
    };

    // Uses the platform's clock, standard defaults, HTTP client and crash diagnostics.
    Telemetry(const Platform& platform, Config config, QObject* parent = nullptr);
    ~Telemetry() override;

    const std::optional<QUrl>& endpoint() const { return endpoint_; }
    // Usage data: feature counts and crash summaries.
    bool enabled() const { return enabled_; }
    // Stores the choice; switching off deletes what waits. Without an endpoint nothing changes.
    void setEnabled(bool value);
    // Set once the beta channel has been applied.
    bool onByDefault() const { return onByDefault_; }
    const QString& channel() const { return channel_; }
    bool isSending() const { return sending_; }

    // Subscribes to crash reports, checks in and then checks again every hour. Once; nothing
    // without an endpoint.
    void start();
    // Adds 1 to a feature's count while usage data is on.
    void count(Feature feature);
    // The record a check-in would send now; may start this month's identifier.
    Event makeEvent();
    // Sends one check-in when one is due; true when the endpoint took it. A call while one is in
    // flight returns false at once.
    QCoro::Task<bool> sendIfDue();
    // Where this copy came from; the beta channel switches usage data on unless the presenter chose.
    void setChannel(const QString& channel);

Q_SIGNALS:
    void enabledChanged(bool enabled);
    void onByDefaultChanged(bool onByDefault);

private:
    // What the check-in in flight carries, so that only that is removed once it is delivered.
    struct Carried {
        QMap<QString, qint64> features;
        qsizetype crashes = 0;
    };
    void enabledDidChange(bool old);
    void setOnByDefault(bool value);
    QString anonymousID();
    void checkIn();
    QMap<QString, qint64> storedFeatures() const;
    void saveFeatures(const QMap<QString, qint64>& counts);
    QList<Crash> storedCrashes() const;
    void saveCrashes(const QList<Crash>& crashes);
    void recordCrashes(const std::vector<CrashReport>& reports);
    void delivered(const Event& event, const Carried& carried);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Defaults> defaults_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<CrashDiagnostics> crashDiagnostics_;
    Config config_;
    QString os_;
    std::optional<QUrl> endpoint_;
    bool enabled_ = false;
    bool onByDefault_ = false;
    QString channel_;
    bool sending_ = false;
    std::optional<Carried> inFlight_;
    Timer timer_;
    Lifetime lifetime_;
};

} // namespace vx
