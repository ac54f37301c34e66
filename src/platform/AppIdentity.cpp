#include "platform/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <mutex>
#include <set>

namespace vx {

std::optional<DesktopEntry> DesktopEntryIndex::parse(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 256 * 1024) return std::nullopt;
    DesktopEntry entry;
    entry.id = QFileInfo(path).completeBaseName();
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup || line.startsWith('#')) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("StartupWMClass"))
            entry.startupWMClass = value;
        else if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return std::nullopt;
        else if (key == QLatin1String("NoDisplay") && value == QLatin1String("true"))
            entry.listed = false;
        else if (key == QLatin1String("Type") && value != QLatin1String("Application"))
            entry.listed = false;
    }
    return entry;
}

DesktopEntryIndex DesktopEntryIndex::scan(const QStringList& applicationDirs) {
    std::vector<DesktopEntry> entries;
    std::set<QString> seen;
    for (const QString& dir : applicationDirs) {
        const QStringList files = QDir(dir).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            auto entry = parse(QDir(dir).filePath(name));
            if (entry && seen.insert(entry->id).second) entries.push_back(std::move(*entry));
        }
    }
    return DesktopEntryIndex(std::move(entries));
}

std::shared_ptr<const DesktopEntryIndex> DesktopEntryIndex::system() {
    static std::once_flag once;
    static std::shared_ptr<const DesktopEntryIndex> index;
    std::call_once(once, [] {
        index = std::make_shared<DesktopEntryIndex>(
            scan(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)));
    });
    return index;
}

QIcon desktopEntryIcon(const DesktopEntry& entry) {
    // Icon files are small; anything larger is not one.
    constexpr qint64 kMaxIconBytes = 4 * 1024 * 1024;
    const QString& icon = entry.icon;
    if (icon.isEmpty()) return {};
    if (QDir::isAbsolutePath(icon)) {
        const QFileInfo file(icon);
        if (!file.isFile() || file.size() > kMaxIconBytes) return {};
        return QIcon(file.absoluteFilePath());
    }
    if (icon.contains(QLatin1Char('/'))) return {};
    return QIcon::fromTheme(icon);
}

const DesktopEntry* DesktopEntryIndex::byId(const QString& id) const {
    if (id.isEmpty()) return nullptr;
    for (const auto& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

const DesktopEntry* DesktopEntryIndex::byWmClass(const QString& instance, const QString& wmClass) const {
    auto nonEmptyEqual = [](const QString& a, const QString& b, Qt::CaseSensitivity cs) {
        return !a.isEmpty() && a.compare(b, cs) == 0;
    };
    for (const auto& e : entries_) {
        if (nonEmptyEqual(e.startupWMClass, wmClass, Qt::CaseSensitive) ||
            nonEmptyEqual(e.startupWMClass, instance, Qt::CaseSensitive))
            return &e;
    }
    for (const auto& e : entries_) {
        const QString last = e.id.section('.', -1);
        for (const QString& name : {instance, wmClass}) {
            if (nonEmptyEqual(name, e.id, Qt::CaseInsensitive) ||
                nonEmptyEqual(name, last, Qt::CaseInsensitive))
                return &e;
        }
    }
    return nullptr;
}

AppIdentity identifyApplication(const QString& gtkApplicationId, const QString& wmInstance,
                                const QString& wmClass, const DesktopEntryIndex& index) {
    auto fromEntry = [](const DesktopEntry& e) { return AppIdentity{e.id, e.name, e.icon}; };
    if (!gtkApplicationId.isEmpty()) {
        if (const DesktopEntry* e = index.byId(gtkApplicationId)) return fromEntry(*e);
        return AppIdentity{gtkApplicationId, wmClass.isEmpty() ? gtkApplicationId.section('.', -1) : wmClass,
                           gtkApplicationId};
    }
    if (const DesktopEntry* e = index.byWmClass(wmInstance, wmClass)) return fromEntry(*e);
    const QString cls = wmClass.isEmpty() ? wmInstance : wmClass;
    return AppIdentity{cls, cls, cls.toLower()};
}

QImage iconFromNetWmIcon(std::span<const std::uint32_t> data, int preferred) {
    constexpr std::uint32_t kMaxSide = 512;
    std::size_t best = 0, bestW = 0, bestH = 0;
    auto better = [&](std::size_t w) {
        if (bestW == 0) return true;
        const bool big = w >= std::size_t(preferred), bestBig = bestW >= std::size_t(preferred);
        if (big != bestBig) return big;
        return big ? w < bestW : w > bestW;
    };
    for (std::size_t i = 0; i + 2 <= data.size();) {
        const std::uint32_t w = data[i], h = data[i + 1];
        if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || std::size_t(w) * h > data.size() - i - 2)
            break;
        if (better(w)) best = i, bestW = w, bestH = h;
        i += 2 + std::size_t(w) * h;
    }
    if (bestW == 0) return {};
    QImage image(int(bestW), int(bestH), QImage::Format_ARGB32);
    const std::uint32_t* src = data.data() + best + 2;
    for (std::size_t y = 0; y < bestH; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(int(y)));
        std::copy(src + y * bestW, src + (y + 1) * bestW, line);
    }
    return image;
}

} // namespace vx
