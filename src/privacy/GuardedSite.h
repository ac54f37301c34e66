#pragma once
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace vx {

// A private site: a pattern searched, without regard to case, in a browser window's cleaned title.
struct GuardedSite {
    QString name;    // as shown and as stored in the older format; the entry's identity
    QString pattern; // regular expression
    QString symbol;  // symbol shown beside the name

    const QString& id() const { return name; }
    bool operator==(const GuardedSite&) const = default;

    // {"name": ..., "pattern": ..., "symbol": ...}
    QJsonObject toJson() const;
    // Nothing unless all three keys are present and hold text.
    static std::optional<GuardedSite> fromJson(const QJsonValue& value);
};

size_t qHash(const GuardedSite& site, size_t seed = 0);

} // namespace vx
