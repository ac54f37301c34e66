#include "model/StageSource.h"

#include "base/StoredList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace vx {

StageSource StageSource::fromDisplay(const CaptureDisplay& display, int position) {
    StageSource s;
    s.id = QStringLiteral("display-%1").arg(display.displayID);
    s.title = QStringLiteral("Screen %1").arg(position + 1);
    s.detail =
        QStringLiteral("%1 x %2").arg(qRound(display.frame.width())).arg(qRound(display.frame.height()));
    s.kind = display;
    return s;
}

StageSource StageSource::fromWindow(const CaptureWindow& window,
                                    const std::function<QIcon(qint64)>& iconForPid) {
    StageSource s;
    s.id = QStringLiteral("window-%1").arg(window.windowID);
    s.title = window.title.value_or(QStringLiteral("Untitled"));
    if (const auto& app = window.owningApplication) {
        s.detail = app->name;
        if (iconForPid && app->pid > 0) s.icon = iconForPid(app->pid);
        if (s.icon.isNull()) s.icon = app->icon;
    }
    s.kind = window;
    return s;
}

namespace {

bool same(const QIcon& a, const QIcon& b) {
    return a.cacheKey() == b.cacheKey();
}

bool same(const std::optional<RunningApplication>& a, const std::optional<RunningApplication>& b) {
    if (!a || !b) return !a == !b;
    return a->appId == b->appId && a->pid == b->pid && a->name == b->name && same(a->icon, b->icon);
}

bool same(const CaptureDisplay& a, const CaptureDisplay& b) {
    return a.displayID == b.displayID && a.frame == b.frame && a.scale == b.scale &&
           a.pixelFrame == b.pixelFrame;
}

bool same(const CaptureWindow& a, const CaptureWindow& b) {
    return a.windowID == b.windowID && a.title == b.title && same(a.owningApplication, b.owningApplication) &&
           a.frame == b.frame && a.layer == b.layer && a.onScreen == b.onScreen &&
           a.pixelFrame == b.pixelFrame && a.scale == b.scale;
}

bool same(const StageSource::Sample& a, const StageSource::Sample& b) {
    return a.isDisplay == b.isDisplay;
}

} // namespace

bool StageSource::isIdentical(const StageSource& other) const {
    if (id != other.id || title != other.title || detail != other.detail || !same(icon, other.icon) ||
        kind.index() != other.kind.index())
        return false;
    return std::visit(
        [&](const auto& mine) { return same(mine, std::get<std::decay_t<decltype(mine)>>(other.kind)); },
        kind);
}

bool identical(const QList<StageSource>& a, const QList<StageSource>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const StageSource& x, const StageSource& y) { return x.isIdentical(y); });
}

bool identical(const std::optional<StageSource>& a, const std::optional<StageSource>& b) {
    if (!a || !b) return !a == !b;
    return a->isIdentical(*b);
}

StageSource StageSource::sample(const QString& title, const QString& detail, bool isDisplay) {
    StageSource s;
    s.id = QStringLiteral("sample-") + title;
    s.title = title;
    s.detail = detail;
    s.kind = Sample{isDisplay};
    return s;
}

PinnedSource PinnedSource::fromSource(const StageSource& source) {
    PinnedSource p;
    p.title = source.title;
    if (const auto* d = source.display()) {
        p.displayID = d->displayID;
    } else if (const auto* w = source.window()) {
        p.windowID = w->windowID;
        p.app = source.detail;
        if (w->owningApplication) p.appId = w->owningApplication->appId;
    } else {
        p.app = source.detail;
    }
    return p;
}

QJsonObject PinnedSource::toJson() const {
    QJsonObject o;
    if (displayID) o.insert("displayID", qint64(*displayID));
    if (windowID) o.insert("windowID", qint64(*windowID));
    o.insert("app", app);
    o.insert("title", title);
    if (!appId.isEmpty()) o.insert("appID", appId);
    return o;
}

namespace {
// An optional 32-bit unsigned member: absent or null is none; anything else must be a whole number in range.
bool readId(const QJsonObject& o, const char* key, std::optional<std::uint32_t>& out) {
    const auto v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (d < 0 || d > 4294967295.0 || std::trunc(d) != d) return false;
    out = std::uint32_t(d);
    return true;
}
} // namespace

std::optional<PinnedSource> PinnedSource::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const auto o = value.toObject();
    if (!o.value("app").isString() || !o.value("title").isString()) return std::nullopt;
    PinnedSource p;
    if (!readId(o, "displayID", p.displayID) || !readId(o, "windowID", p.windowID)) return std::nullopt;
    p.app = o.value("app").toString();
    p.title = o.value("title").toString();
    p.appId = o.value("appID").toString();
    return p;
}

QJsonObject LastSetup::toJson() const {
    QJsonObject o;
    if (source) o.insert("source", source->toJson());
    o.insert("cameraOn", cameraOn);
    return o;
}

std::optional<LastSetup> LastSetup::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const auto o = value.toObject();
    if (!o.value("cameraOn").isBool()) return std::nullopt;
    LastSetup s;
    s.cameraOn = o.value("cameraOn").toBool();
    const auto src = o.value("source");
    if (!src.isUndefined() && !src.isNull()) {
        s.source = PinnedSource::fromJson(src);
        if (!s.source) return std::nullopt;
    }
    return s;
}

QByteArray LastSetup::toData() const {
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<LastSetup> LastSetup::fromData(const QByteArray& data) {
    const auto doc = QJsonDocument::fromJson(data);
    if (!doc.isObject()) return std::nullopt;
    return fromJson(doc.object());
}

QByteArray encodePins(const PinSlots& pins) {
    QJsonArray a;
    for (const auto& p : pins)
        a.append(p ? QJsonValue(p->toJson()) : QJsonValue(QJsonValue::Null));
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

namespace {

// One stored slot: null for an empty slot, else a pin.
struct StoredSlot {
    std::optional<PinnedSource> pin;
    static std::optional<StoredSlot> fromJson(const QJsonValue& value) {
        if (value.isNull()) return StoredSlot{};
        if (auto pin = PinnedSource::fromJson(value)) return StoredSlot{std::move(pin)};
        return std::nullopt;
    }
};

} // namespace

StoredPins readPins(const Defaults& defaults, const QString& key) {
    const StoredList<StoredSlot> stored = readStoredList<StoredSlot>(defaults, key);
    StoredPins out;
    out.unreadable = stored.unreadable;
    for (qsizetype i = 0; i < stored.entries.size(); ++i) {
        const auto at = std::size_t(stored.positions[i]);
        const auto& pin = stored.entries[i].pin;
        if (at < out.pins.size())
            out.pins[at] = pin;
        else if (pin)
            out.unreadable.append(elementText(pin->toJson()));
    }
    return out;
}

PinSlots normalizedPins(const PinList& list) {
    PinSlots out;
    for (std::size_t i = 0; i < out.size() && qsizetype(i) < list.size(); ++i)
        out[i] = list[qsizetype(i)];
    return out;
}

PinList pinList(const PinSlots& pins) {
    return PinList(pins.begin(), pins.end());
}

std::optional<StageSource> resolvePin(const PinnedSource& pin, const QList<StageSource>& sources) {
    if (pin.displayID) {
        const QString id = QStringLiteral("display-%1").arg(*pin.displayID);
        for (const auto& s : sources)
            if (s.id == id) return s;
        return std::nullopt;
    }
    if (pin.windowID) {
        const QString id = QStringLiteral("window-%1").arg(*pin.windowID);
        for (const auto& s : sources) {
            if (s.id != id) continue;
            // The server hands out window ids again; the id only counts for the same application.
            const auto* w = s.window();
            const auto& owner = w ? w->owningApplication : std::nullopt;
            const bool sameApp =
                pin.appId.isEmpty() ? s.detail == pin.app : (owner && owner->appId == pin.appId);
            if (sameApp) return s;
        }
    }
    for (const auto& s : sources)
        if (s.listsAsWindow() && s.detail == pin.app && s.title == pin.title) return s;
    for (const auto& s : sources)
        if (s.listsAsWindow() && s.detail == pin.app) return s;
    return std::nullopt;
}

} // namespace vx
