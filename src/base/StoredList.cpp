#include "base/StoredList.h"
#include "base/LogCategories.h"

#include "base/TraceLog.h"

namespace vx {

QByteArray elementText(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

bool keepAside(Defaults& defaults, const QString& storeKey, const QVariantList& unreadable,
               const QString& why) {
    if (unreadable.isEmpty()) return false;
    const QString asideKey = unreadableKey(storeKey);
    QVariantList kept;
    const std::optional<QVariantList> existing = defaults.arrayValue(asideKey);
    if (existing)
        kept = *existing;
    else if (auto other = defaults.object(asideKey))
        kept.append(*other);
    const qsizetype before = kept.size();
    for (const QVariant& item : unreadable)
        if (!kept.contains(item)) kept.append(item);
    if (existing && kept.size() == before) return false;
    defaults.set(asideKey, kept);
    qCWarning(lcSettings).noquote()
        << QStringLiteral("Velantrix: some entries under \"%1\" %3; they are kept under \"%2\"")
               .arg(storeKey, asideKey, why);
    return true;
}

} // namespace vx
