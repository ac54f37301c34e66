#include "scenes/ProfileStore.h"

#include "scenes/SceneStore.h"
#include "scenes/StoredFields.h"
#include "base/Defaults.h"
#include "base/OneLine.h"
#include "base/StoredList.h"
#include "privacy/PrivacyList.h"

#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <algorithm>

namespace vx {

ProfileStore::ProfileStore(std::shared_ptr<Defaults> defaults, const std::function<DemoProfile()>& seed,
                           Writes writes, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), writes_(writes) {
    load(seed);
}

void ProfileStore::load(const std::function<DemoProfile()>& seed) {
    const StoredList<DemoProfile> stored = readStoredList<DemoProfile>(*defaults_, key());
    if (writes_ == Writes::saved && keepAside(*defaults_, key(), stored.unreadable))
        loadProblem_ = QStringLiteral("Some demo profiles couldn't be loaded, so Velantrix kept them aside.");
    if (!stored.entries.isEmpty()) {
        profiles_ = stored.entries;
        numbers_ = StoredNumbers::loaded(stored.array, stored.positions, stored.array.size());
        activeID_ = profiles_.first().id;
        const auto text = defaults_->stringValue(activeKey());
        const auto id = text ? uuidFromText(*text) : std::nullopt;
        if (id && indexOf(*id) >= 0) activeID_ = *id;
        return;
    }
    profiles_ = {seed()};
    numbers_ = StoredNumbers::counting(1);
    activeID_ = profiles_.first().id;
    save();
}

qsizetype ProfileStore::indexOf(const QUuid& id) const {
    for (qsizetype i = 0; i < profiles_.size(); ++i)
        if (profiles_[i].id == id) return i;
    return -1;
}

const DemoProfile& ProfileStore::active() const {
    const qsizetype i = indexOf(activeID_);
    return profiles_[std::max<qsizetype>(i, 0)];
}

const DemoProfile* ProfileStore::numbered(int number) const {
    const qsizetype i = numbers_.position(number);
    return i < 0 ? nullptr : &profiles_[i];
}

void ProfileStore::save() {
    if (writes_ == Writes::never) return;
    defaults_->set(key(), numbers_.encode(profiles_));
    defaults_->set(activeKey(), uuidText(activeID_));
}

void ProfileStore::updateActive(DemoProfile snapshot) {
    const qsizetype i = indexOf(activeID_);
    if (i < 0) return;
    snapshot.id = profiles_[i].id;
    snapshot.name = profiles_[i].name;
    if (snapshot == profiles_[i] || !snapshot.isFinite()) return;
    auto op = notices_.operation();
    notices_.changing();
    profiles_[i] = std::move(snapshot);
    save();
}

std::optional<DemoProfile> ProfileStore::switchTo(const QUuid& id, const DemoProfile& snapshot) {
    if (id == activeID_ || indexOf(id) < 0) return std::nullopt;
    auto op = notices_.operation();
    updateActive(snapshot);
    notices_.changing();
    activeID_ = id;
    save();
    return profiles_[indexOf(id)];
}

std::optional<DemoProfile> ProfileStore::add(DemoProfile profile) {
    if (!profile.isFinite()) return std::nullopt;
    profile.name = uniqueName(profile.name);
    auto op = notices_.operation();
    notices_.changing();
    profiles_.append(profile);
    numbers_ = StoredNumbers::counting(profiles_.size());
    activeID_ = profile.id;
    save();
    return profile;
}

QString ProfileStore::uniqueName(const QString& name) const {
    const QString trimmed = oneLine(name).trimmed();
    const QString base = trimmed.isEmpty() ? QStringLiteral("Profile %1").arg(profiles_.size() + 1) : trimmed;
    const auto taken = [this](const QString& candidate) {
        const QString lower = candidate.toLower();
        return std::any_of(profiles_.begin(), profiles_.end(),
                           [&](const DemoProfile& p) { return p.name.toLower() == lower; });
    };
    if (!taken(base)) return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral(" %1").arg(n);
        if (!taken(candidate)) return candidate;
    }
}

void ProfileStore::rename(const QUuid& id, const QString& name) {
    const QString trimmed = oneLine(name).trimmed();
    const qsizetype i = indexOf(id);
    if (trimmed.isEmpty() || i < 0) return;
    auto op = notices_.operation();
    if (profiles_[i].name != trimmed) {
        notices_.changing();
        profiles_[i].name = trimmed;
    }
    save();
}

std::optional<ProfileStore::Removal> ProfileStore::remove(const QUuid& id) {
    const qsizetype i = indexOf(id);
    if (profiles_.size() < 2 || i < 0) return std::nullopt;
    auto op = notices_.operation();
    notices_.changing();
    Removal removal{profiles_.takeAt(i), std::nullopt};
    numbers_ = StoredNumbers::counting(profiles_.size());
    if (removal.removed.id == activeID_) {
        activeID_ = profiles_.first().id;
        removal.newActive = profiles_.first();
    }
    save();
    return removal;
}

QSet<QString> ProfileStore::userFilesExcept(const std::optional<QUuid>& id) const {
    QSet<QString> files;
    for (const DemoProfile& p : profiles_)
        if (p.id != id) files.unite(p.userFiles());
    return files;
}

QStringList ProfileStore::removeUnusedFiles(const DemoProfile& removed, const StageSettings& live,
                                            const QString& mediaFolder) const {
    const QSet<QString> inUse = userFilesExcept(std::nullopt).unite(userFilesOf(live));
    QStringList names = removed.userFiles().subtract(inUse).values();
    names.sort();
    QStringList deleted;
    for (const QString& name : std::as_const(names))
        if (QFile::remove(QDir(mediaFolder).filePath(name))) deleted << name;
    return deleted;
}

PinSlots ProfileStore::apply(const DemoProfile& profile, StageSettings& settings, SceneStore& scenes,
                             PrivacyList& privacy) {
    const bool privacyChanges =
        privacy.apps() != profile.guardedApps || privacy.sites() != profile.guardedSites;
    if (privacyChanges) Q_EMIT privacy.willChange();
    {
        const auto sceneNotices = scenes.holdNotices();
        profile.applySettings(settings);
        scenes.setAll(profile.scenes);
        {
            const QSignalBlocker quiet(privacy);
            privacy.setApps(profile.guardedApps);
            privacy.setSites(profile.guardedSites);
        }
        privacy.saveApps();
        privacy.saveSites();
    }
    if (privacyChanges) Q_EMIT privacy.changed();
    return normalizedPins(profile.pins);
}

} // namespace vx
