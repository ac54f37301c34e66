// The check-in record and the crash summary: their JSON forms and the texts they carry.
#include "telemetry/Telemetry.h"

#include "platform/CrashDiagnostics.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <limits>

namespace vx {

namespace {

struct NamedType {
    int number;
    const char* name;
};
constexpr NamedType kExceptionTypes[] = {
    {1, "EXC_BAD_ACCESS"}, {2, "EXC_BAD_INSTRUCTION"}, {3, "EXC_ARITHMETIC"}, {5, "EXC_SOFTWARE"},
    {6, "EXC_BREAKPOINT"}, {10, "EXC_CRASH"},          {11, "EXC_RESOURCE"},  {12, "EXC_GUARD"}};

QString exceptionTypeName(int number) {
    for (const NamedType& t : kExceptionTypes)
        if (t.number == number) return QString::fromLatin1(t.name);
    return QStringLiteral("EXC_%1").arg(number);
}

QByteArray compact(const QJsonValue& value) {
    // QJsonDocument holds only arrays and objects; the brackets around a lone value are cut off.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
}

// A JSON object written member by member, so the members keep their declared order.
class OrderedObject {
public:
    OrderedObject& add(const char* key, const QByteArray& json) {
        out_ += (out_.size() == 1 ? "\"" : ",\"") + QByteArray(key) + "\":" + json;
        return *this;
    }
    OrderedObject& add(const char* key, const QString& text) { return add(key, compact(text)); }
    QByteArray done() const { return out_ + '}'; }

private:
    QByteArray out_ = "{";
};

QByteArray crashJson(const Telemetry::Crash& crash) {
    return OrderedObject()
        .add("version", crash.version)
        .add("type", crash.type)
        .add("signal", crash.signal)
        .done();
}

QByteArray crashListJson(const QList<Telemetry::Crash>& crashes) {
    QByteArrayList items;
    for (const Telemetry::Crash& crash : crashes)
        items << crashJson(crash);
    return '[' + items.join(',') + ']';
}

QJsonObject crashObject(const Telemetry::Crash& crash) {
    return {{"version", crash.version}, {"type", crash.type}, {"signal", crash.signal}};
}

QJsonObject countsObject(const QMap<QString, qint64>& features) {
    QJsonObject counts;
    for (auto it = features.begin(); it != features.end(); ++it)
        counts.insert(it.key(), it.value());
    return counts;
}

std::optional<Telemetry::Crash> crashFrom(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    const QJsonValue version = o.value("version"), type = o.value("type"), signal = o.value("signal");
    if (!version.isString() || !type.isString() || !signal.isString()) return std::nullopt;
    return Telemetry::Crash{version.toString(), type.toString(), signal.toString()};
}

std::optional<qint64> integerFrom(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const qint64 n = value.toInteger(std::numeric_limits<qint64>::min());
    if (n == std::numeric_limits<qint64>::min() && value.toDouble() != double(n)) return std::nullopt;
    return n;
}

} // namespace

QString Telemetry::key(Feature feature) {
    static const char* const keys[kFeatureCount] = {
        "screen_shown",     "window_shown", "focused_window", "follow_mode", "pinned_source", "scene_applied",
        "profile_switched", "recording",    "live_captions",  "countdown",   "hold_music",    "freeze"};
    return QString::fromLatin1(keys[int(feature)]);
}

QString Telemetry::dayString(const QDateTime& moment) {
    return moment.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd"));
}

QString Telemetry::osText(const QString& systemVersion) {
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(systemVersion);
    if (!m.hasMatch()) return QStringLiteral("0.0");
    return QStringLiteral("%1.%2").arg(m.captured(1).toULongLong()).arg(m.captured(2).toULongLong());
}

Telemetry::Crash Telemetry::crashRecord(const QString& build, std::optional<int> exceptionType,
                                        std::optional<int> signal) {
    const QString unknown = QStringLiteral("unknown");
    QString signalName = unknown;
    if (signal) {
        const char* name = crashSignalName(*signal);
        signalName = name ? QString::fromLatin1(name) : QStringLiteral("SIG%1").arg(*signal);
    }
    return {build, exceptionType ? exceptionTypeName(*exceptionType) : unknown, signalName};
}

QList<Telemetry::Crash> Telemetry::decodeCrashes(const QByteArray& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    QList<Crash> crashes;
    for (const QJsonValue& item : doc.array()) {
        const std::optional<Crash> crash = crashFrom(item);
        if (!crash) return {};
        crashes << *crash;
    }
    return crashes;
}

QByteArray Telemetry::encodeCrashes(const QList<Crash>& crashes) {
    return crashListJson(crashes);
}

std::optional<QUrl> Telemetry::configuredEndpoint(const QString& text, bool allowLoopbackHttp) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    // QUrl lowers the scheme's case, so the text itself is checked.
    if (text.startsWith(QLatin1String("https://"))) return url;
    if (allowLoopbackHttp && text.startsWith(QLatin1String("http://")) &&
        QHostAddress(url.host()).isLoopback())
        return url;
    return std::nullopt;
}

QByteArray Telemetry::Event::body() const {
    const QJsonObject counts = countsObject(features);
    return OrderedObject()
        .add("v", QByteArray::number(v))
        .add("id", id)
        .add("day", day)
        .add("channel", channel)
        .add("version", version)
        .add("build", build)
        .add("os", os)
        .add("features", compact(counts))
        .add("crashes", crashListJson(crashes))
        .done();
}

QByteArray Telemetry::Event::displayText() const {
    const QJsonObject counts = countsObject(features);
    QJsonArray crashList;
    for (const Crash& crash : crashes)
        crashList << crashObject(crash);
    const QJsonObject event{
        {"v", v},         {"id", id}, {"day", day},         {"channel", channel},  {"version", version},
        {"build", build}, {"os", os}, {"features", counts}, {"crashes", crashList}};
    return QJsonDocument(event).toJson(QJsonDocument::Indented);
}

std::optional<Telemetry::Event> Telemetry::Event::fromJson(const QByteArray& json) {
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    Event event;
    const std::optional<qint64> v = integerFrom(o.value("v"));
    if (!v || !o.value("features").isObject() || !o.value("crashes").isArray()) return std::nullopt;
    event.v = int(*v);
    for (auto [key, field] : {std::pair{"id", &event.id},
                              {"day", &event.day},
                              {"channel", &event.channel},
                              {"version", &event.version},
                              {"build", &event.build},
                              {"os", &event.os}}) {
        if (!o.value(key).isString()) return std::nullopt;
        *field = o.value(key).toString();
    }
    const QJsonObject counts = o.value("features").toObject();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const std::optional<qint64> n = integerFrom(it.value());
        if (!n) return std::nullopt;
        event.features.insert(it.key(), *n);
    }
    for (const QJsonValue& item : o.value("crashes").toArray()) {
        const std::optional<Crash> crash = crashFrom(item);
        if (!crash) return std::nullopt;
        event.crashes << *crash;
    }
    return event;
}

} // namespace vx
