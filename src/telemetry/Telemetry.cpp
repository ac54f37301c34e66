#include "telemetry/Telemetry.h"

#include "base/Async.h"
#include "base/Defaults.h"
#include "platform/Platform.h"

#include <QSysInfo>
#include <QUuid>

namespace vx {

namespace {

const QString kEnabledKey = QStringLiteral("telemetryEnabled");
const QString kFeaturesKey = QStringLiteral("telemetryFeatures");
const QString kCrashesKey = QStringLiteral("telemetryCrashes");
const QString kIdKey = QStringLiteral("telemetryID");
const QString kMonthKey = QStringLiteral("telemetryMonth");
const QString kLastDayKey = QStringLiteral("telemetryLastDay");
const QString kLastBuildKey = QStringLiteral("telemetryLastBuild");
constexpr double kCheckInterval = 3600.0;
constexpr qsizetype kMaxCrashes = 10;

QString orZero(const QString& text) {
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// 400 too: the endpoint read the record and will not take it again.
bool taken(int status) {
    return (status >= 200 && status <= 299) || status == 400;
}

QCoro::Task<> ignoreResult(QCoro::Task<bool> task) {
    co_await task;
}

} // namespace

Telemetry::Telemetry(const Platform& platform, Config config, QObject* parent)
    : QObject(parent), clock_(platform.clock), defaults_(platform.defaults->standard()), http_(platform.http),
      crashDiagnostics_(platform.crashDiagnostics), config_(std::move(config)),
      os_(osText(QSysInfo::kernelVersion())),
      endpoint_(configuredEndpoint(config_.endpoint, config_.allowLoopbackHttp)), timer_(clock_) {
    enabled_ = endpoint_ && defaults_->boolFor(kEnabledKey);
}

Telemetry::~Telemetry() {
    lifetime_.end();
}

void Telemetry::setEnabled(bool value) {
    if (!endpoint_) return;
    const bool old = enabled_;
    enabled_ = value;
    enabledDidChange(old);
}

void Telemetry::enabledDidChange(bool old) {
    if (enabled_ == old) return;
    defaults_->set(kEnabledKey, enabled_);
    if (!enabled_) {
        defaults_->remove(kFeaturesKey);
        defaults_->remove(kCrashesKey);
        // Whatever a check-in in flight carries was deleted here; its delivery must not take
        // away what is counted after a switch back on.
        if (inFlight_) *inFlight_ = {};
    }
    Q_EMIT enabledChanged(enabled_);
}

void Telemetry::setOnByDefault(bool value) {
    if (onByDefault_ == value) return;
    onByDefault_ = value;
    Q_EMIT onByDefaultChanged(value);
}

void Telemetry::start() {
    if (!endpoint_ || timer_.isActive()) return;
    crashDiagnostics_->subscribe(orZero(config_.build),
                                 [this, alive = lifetime_.token()](std::vector<CrashReport> reports) {
                                     if (alive) recordCrashes(reports);
                                 });
    setChannel(channel_.isEmpty() ? QStringLiteral("direct") : channel_);
    checkIn();
    timer_.start(kCheckInterval, true, [this] { checkIn(); });
}

void Telemetry::checkIn() {
    spawn(ignoreResult(sendIfDue()), "telemetry check-in");
}

void Telemetry::setChannel(const QString& channel) {
    channel_ = channel;
    if (channel != QLatin1String(kBetaChannel) || !endpoint_) return;
    setOnByDefault(true);
    if (defaults_->contains(kEnabledKey)) return;
    setEnabled(true);
}

void Telemetry::count(Feature feature) {
    if (!enabled_) return;
    QMap<QString, qint64> counts = storedFeatures();
    counts[key(feature)] += 1;
    saveFeatures(counts);
}

void Telemetry::saveFeatures(const QMap<QString, qint64>& counts) {
    QVariantMap stored;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        stored.insert(it.key(), it.value());
    defaults_->set(kFeaturesKey, stored);
}

QMap<QString, qint64> Telemetry::storedFeatures() const {
    QMap<QString, qint64> counts;
    const QVariantMap stored = defaults_->dictionaryValue(kFeaturesKey).value_or(QVariantMap{});
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.value().typeId() != QMetaType::LongLong) return {};
        counts.insert(it.key(), it.value().toLongLong());
    }
    return counts;
}

QList<Telemetry::Crash> Telemetry::storedCrashes() const {
    return decodeCrashes(defaults_->dataValue(kCrashesKey).value_or(QByteArray()));
}

void Telemetry::saveCrashes(const QList<Crash>& crashes) {
    if (crashes.isEmpty())
        defaults_->remove(kCrashesKey);
    else
        defaults_->set(kCrashesKey, encodeCrashes(crashes));
}

void Telemetry::recordCrashes(const std::vector<CrashReport>& reports) {
    for (const CrashReport& report : reports) {
        if (!enabled_) continue;
        QList<Crash> crashes = storedCrashes();
        crashes << crashRecord(report.build, report.exceptionType, report.signal);
        const qsizetype cut = std::max<qsizetype>(0, crashes.size() - kMaxCrashes);
        crashes.remove(0, cut);
        // The oldest go first, and those are the ones a check-in in flight carries.
        if (inFlight_) inFlight_->crashes = std::max<qsizetype>(0, inFlight_->crashes - cut);
        saveCrashes(crashes);
    }
}

QString Telemetry::anonymousID() {
    const QString month = dayString(clock_->wallNow()).left(7);
    const std::optional<QString> id = defaults_->stringValue(kIdKey);
    if (id && defaults_->stringValue(kMonthKey) == month) return *id;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    defaults_->set(kIdKey, fresh);
    defaults_->set(kMonthKey, month);
    return fresh;
}

Telemetry::Event Telemetry::makeEvent() {
    Event event;
    event.id = anonymousID();
    event.day = dayString(clock_->wallNow());
    event.channel = channel_.isEmpty() ? QStringLiteral("other") : channel_;
    event.version = orZero(config_.version);
    event.build = orZero(config_.build);
    event.os = os_;
    if (enabled_) {
        event.features = storedFeatures();
        event.crashes = storedCrashes();
    }
    return event;
}

QCoro::Task<bool> Telemetry::sendIfDue() {
    if (!endpoint_ || sending_) co_return false;
    sending_ = true;
    if (channel_.isEmpty()) channel_ = QStringLiteral("direct");
    const Event event = makeEvent();
    if (defaults_->stringValue(kLastDayKey) == event.day &&
        defaults_->stringValue(kLastBuildKey) == event.build && event.features.isEmpty() &&
        event.crashes.isEmpty()) {
        sending_ = false;
        co_return false;
    }
    inFlight_ = Carried{event.features, event.crashes.size()};
    const auto alive = lifetime_.token();
    auto posting =
        http_->post({*endpoint_, event.body(), "Content-Type", "application/json", config_.timeout});
    const HttpAnswer answer = co_await posting;
    if (!alive) co_return false;
    const Carried carried = *std::exchange(inFlight_, std::nullopt);
    sending_ = false;
    if (!answer.status || !taken(*answer.status)) co_return false;
    delivered(event, carried);
    co_return true;
}

// Removes exactly what the check-in carried; what arrived meanwhile waits for the next one.
void Telemetry::delivered(const Event& event, const Carried& carried) {
    defaults_->set(kLastDayKey, event.day);
    defaults_->set(kLastBuildKey, event.build);
    if (!enabled_) return;
    QMap<QString, qint64> counts = storedFeatures();
    for (auto it = carried.features.begin(); it != carried.features.end(); ++it) {
        const qint64 remainder = counts.value(it.key()) - it.value();
        if (remainder > 0)
            counts[it.key()] = remainder;
        else
            counts.remove(it.key());
    }
    saveFeatures(counts);
    QList<Crash> crashes = storedCrashes();
    crashes.remove(0, std::min(carried.crashes, crashes.size()));
    saveCrashes(crashes);
}

} // namespace vx
