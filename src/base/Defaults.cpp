#include "base/Defaults.h"
#include "base/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <cmath>
#include <limits>
#include <set>

namespace vx {

namespace {

QMutex registryMutex;
std::set<Defaults*>& registry() {
    static std::set<Defaults*> r;
    return r;
}

constexpr auto kFormat = "velantrix-defaults";

// Each value is a two-element array [tag, payload] so that integers, doubles, text and data
// stay distinct through JSON.
QJsonValue encodeValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QJsonArray{"b", v.toBool()};
    case QMetaType::LongLong:
        return QJsonArray{"i", QString::number(v.toLongLong())};
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isnan(d)) return QJsonArray{"d", "nan"};
        if (std::isinf(d)) return QJsonArray{"d", d > 0 ? "inf" : "-inf"};
        return QJsonArray{"d", d};
    }
    case QMetaType::QString:
        return QJsonArray{"s", v.toString()};
    case QMetaType::QByteArray:
        return QJsonArray{"data", QString::fromLatin1(v.toByteArray().toBase64())};
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const auto& e : v.toList())
            a.append(encodeValue(e));
        return QJsonArray{"a", a};
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const auto m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), encodeValue(it.value()));
        return QJsonArray{"m", o};
    }
    default:
        return QJsonValue::Null;
    }
}

std::optional<QVariant> decodeValue(const QJsonValue& j) {
    if (!j.isArray()) return std::nullopt;
    const auto a = j.toArray();
    if (a.size() != 2 || !a[0].isString()) return std::nullopt;
    const QString tag = a[0].toString();
    const QJsonValue p = a[1];
    if (tag == "b" && p.isBool()) return QVariant(p.toBool());
    if (tag == "i" && p.isString()) {
        bool ok = false;
        const qint64 i = p.toString().toLongLong(&ok);
        if (ok) return QVariant(i);
        return std::nullopt;
    }
    if (tag == "d") {
        if (p.isDouble()) return QVariant(p.toDouble());
        if (p.toString() == "nan") return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (p.toString() == "inf") return QVariant(std::numeric_limits<double>::infinity());
        if (p.toString() == "-inf") return QVariant(-std::numeric_limits<double>::infinity());
        return std::nullopt;
    }
    if (tag == "s" && p.isString()) return QVariant(p.toString());
    if (tag == "data" && p.isString()) {
        auto r =
            QByteArray::fromBase64Encoding(p.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r) return std::nullopt;
        return QVariant(*r);
    }
    if (tag == "a" && p.isArray()) {
        QVariantList list;
        for (const auto& e : p.toArray()) {
            auto d = decodeValue(e);
            if (!d) return std::nullopt;
            list.append(*d);
        }
        return QVariant(list);
    }
    if (tag == "m" && p.isObject()) {
        QVariantMap map;
        const auto o = p.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            auto d = decodeValue(it.value());
            if (!d) return std::nullopt;
            map.insert(it.key(), *d);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

} // namespace

QVariant normaliseDefaultsValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return v;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QVariant(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QVariant(qint64(v.toULongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const auto u = v.toULongLong();
        if (u > quint64(std::numeric_limits<qint64>::max())) return QVariant(double(u));
        return QVariant(qint64(u));
    }
    case QMetaType::Float:
        return QVariant(double(v.toFloat()));
    case QMetaType::QStringList: {
        QVariantList l;
        for (const auto& s : v.toStringList())
            l.append(s);
        return l;
    }
    case QMetaType::QVariantList: {
        QVariantList l;
        for (const auto& e : v.toList()) {
            auto n = normaliseDefaultsValue(e);
            if (!n.isValid()) return {};
            l.append(n);
        }
        return l;
    }
    case QMetaType::QVariantMap: {
        QVariantMap m;
        const auto src = v.toMap();
        for (auto it = src.begin(); it != src.end(); ++it) {
            auto n = normaliseDefaultsValue(it.value());
            if (!n.isValid()) return {};
            m.insert(it.key(), n);
        }
        return m;
    }
    default:
        return {};
    }
}

Defaults::Defaults(QString suite, QString path) : suite_(std::move(suite)), path_(std::move(path)) {
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(kCoalesceMs);
    connect(&writeTimer_, &QTimer::timeout, this, [this] { flush(); });
    if (!path_.isEmpty()) {
        QMutexLocker lock(&registryMutex);
        registry().insert(this);
    }
}

Defaults::~Defaults() {
    if (!path_.isEmpty()) {
        flush();
        QMutexLocker lock(&registryMutex);
        registry().erase(this);
    }
}

std::shared_ptr<Defaults> Defaults::inMemory(const QString& suiteName) {
    return std::shared_ptr<Defaults>(new Defaults(suiteName, {}));
}

std::shared_ptr<Defaults> Defaults::atPath(const QString& suiteName, const QString& filePath) {
    std::shared_ptr<Defaults> d(new Defaults(suiteName, filePath));
    d->load();
    return d;
}

void Defaults::load() {
    QFile f(path_);
    if (!f.exists()) return;
    std::optional<Decoded> decoded;
    if (f.open(QIODevice::ReadOnly)) decoded = decode(f.readAll());
    f.close();
    if (decoded && decoded->skipped.isEmpty()) {
        values_ = decoded->values;
        return;
    }
    if (!decoded) {
        // Nothing in it can be read: keep it so nothing is lost, then start from defaults.
        const QString aside = keepAside(false);
        qCWarning(lcSettings).noquote()
            << "Velantrix: settings file" << path_ << "could not be read; kept as" << aside;
        return;
    }
    // Keep the file as it was, then write back what could be read so the next launch is clean.
    values_ = decoded->values;
    skipped_ = decoded->skipped;
    const QString aside = keepAside(true);
    qCWarning(lcSettings).noquote() << "Velantrix: settings" << skipped_.join(QStringLiteral(", ")) << "in"
                                    << path_ << "could not be read and were skipped; the file was kept as"
                                    << aside;
    if (brokenPath_.isEmpty()) return; // without a copy, the file stays as it is
    dirty_ = true;
    flush();
}

QString Defaults::keepAside(bool copy) {
    QString aside = path_ + ".broken";
    for (int n = 1; QFile::exists(aside); ++n)
        aside = path_ + ".broken." + QString::number(n);
    if (copy ? QFile::copy(path_, aside) : QFile::rename(path_, aside)) brokenPath_ = aside;
    return aside;
}

QByteArray Defaults::encode(const QVariantMap& values) {
    QJsonObject o;
    for (auto it = values.begin(); it != values.end(); ++it)
        o.insert(it.key(), encodeValue(it.value()));
    QJsonObject root{{"format", kFormat}, {"version", 1}, {"values", o}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<Defaults::Decoded> Defaults::decode(const QByteArray& bytes) {
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const auto root = doc.object();
    if (root.value("format").toString() != kFormat || !root.value("values").isObject()) return std::nullopt;
    Decoded out;
    const auto o = root.value("values").toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (auto v = decodeValue(it.value()))
            out.values.insert(it.key(), *v);
        else
            out.skipped.append(it.key());
    }
    return out;
}

std::optional<QVariant> Defaults::object(const QString& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

void Defaults::set(const QString& key, const QVariant& value) {
    const QVariant v = normaliseDefaultsValue(value);
    if (!v.isValid()) {
        qCWarning(lcSettings).noquote()
            << "Velantrix: cannot store a value of type" << value.typeName() << "under" << key;
        return;
    }
    values_.insert(key, v);
    markDirty();
    Q_EMIT changed(key);
}

void Defaults::remove(const QString& key) {
    if (values_.remove(key) == 0) return;
    markDirty();
    Q_EMIT changed(key);
}

void Defaults::clear() {
    const auto old = values_.keys();
    values_.clear();
    markDirty();
    for (const auto& k : old)
        Q_EMIT changed(k);
}

void Defaults::markDirty() {
    if (path_.isEmpty()) return;
    dirty_ = true;
    if (!writeTimer_.isActive()) writeTimer_.start();
}

bool Defaults::flush() {
    writeTimer_.stop();
    if (!dirty_ || path_.isEmpty()) return true;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly) || f.write(encode(values_)) < 0 || !f.commit()) {
        const QString reason = f.errorString();
        qCWarning(lcSettings).noquote() << "Velantrix: could not write settings to" << path_ << ":" << reason;
        Q_EMIT saveFailed(reason);
        return false;
    }
    dirty_ = false;
    ++writes_;
    return true;
}

void Defaults::flushAll() {
    QMutexLocker lock(&registryMutex);
    for (auto* d : registry())
        d->flush();
}

namespace {
// The stored value when it has exactly the asked type; no conversions.
template <class T> std::optional<T> exactly(const std::optional<QVariant>& v, QMetaType::Type type) {
    if (!v || v->typeId() != type) return std::nullopt;
    return v->value<T>();
}
} // namespace

std::optional<bool> Defaults::boolValue(const QString& key) const {
    return exactly<bool>(object(key), QMetaType::Bool);
}

std::optional<double> Defaults::doubleValue(const QString& key) const {
    auto v = object(key);
    if (!v) return std::nullopt;
    if (v->typeId() == QMetaType::Double) return v->toDouble();
    if (v->typeId() == QMetaType::LongLong) {
        const qint64 i = v->toLongLong();
        const double d = double(i);
        // Only integers that a double holds exactly.
        if (d < 9223372036854775808.0 && qint64(d) == i) return d;
    }
    return std::nullopt;
}

std::optional<qint64> Defaults::intValue(const QString& key) const {
    auto v = object(key);
    if (!v) return std::nullopt;
    if (v->typeId() == QMetaType::LongLong) return v->toLongLong();
    if (v->typeId() == QMetaType::Double) {
        const double d = v->toDouble();
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 &&
            d < 9223372036854775808.0)
            return qint64(d);
    }
    return std::nullopt;
}

std::optional<QString> Defaults::stringValue(const QString& key) const {
    return exactly<QString>(object(key), QMetaType::QString);
}

std::optional<QByteArray> Defaults::dataValue(const QString& key) const {
    return exactly<QByteArray>(object(key), QMetaType::QByteArray);
}

std::optional<QVariantList> Defaults::arrayValue(const QString& key) const {
    return exactly<QVariantList>(object(key), QMetaType::QVariantList);
}

std::optional<QVariantMap> Defaults::dictionaryValue(const QString& key) const {
    return exactly<QVariantMap>(object(key), QMetaType::QVariantMap);
}

} // namespace vx
