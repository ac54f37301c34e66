#pragma once
#include "scenes/ChangeNotices.h"
#include "scenes/DemoProfile.h"
#include "scenes/StoredNumbers.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class Defaults;
class PrivacyList;
class SceneStore;

// The demo profiles and the id of the active one, kept under "demoProfiles" (JSON data) and
// "activeProfileID" (upper-case UUID text) in the application defaults. Never empty; exactly one
// profile is active. Main thread only. Each whole operation is announced once: `willChange`
// before, `changed` after.
//
// A stored profile that cannot be read is kept aside under "demoProfiles.unreadable" (never
// overwritten); the readable ones load, each answering to the number of its stored place (the
// shortcut "Profile 2"). Adding or removing a profile numbers them by their place again.
class ProfileStore : public QObject {
    Q_OBJECT
public:
    // `never`: the sample model's store, which writes nothing at all.
    enum class Writes { saved, never };
    struct Removal {
        DemoProfile removed;
        // Set when the removed profile was the active one.
        std::optional<DemoProfile> newActive;
    };

    // Reads the stored profiles. With none readable, the store starts with `seed()` (the live
    // set-up as a profile named "Default") and saves at once.
    ProfileStore(std::shared_ptr<Defaults> defaults, const std::function<DemoProfile()>& seed,
                 Writes writes = Writes::saved, QObject* parent = nullptr);

    static QString key() { return QStringLiteral("demoProfiles"); }
    static QString activeKey() { return QStringLiteral("activeProfileID"); }

    const QList<DemoProfile>& profiles() const { return profiles_; }
    const QUuid& activeID() const { return activeID_; }
    // The profile with the active id, else the first.
    const DemoProfile& active() const;
    // The number the profile at that position of the list answers to.
    int number(qsizetype position) const { return numbers_.number(position); }
    // The profile that answers to that number, when there is one.
    const DemoProfile* numbered(int number) const;

    // Writes both keys (the list only when it encodes).
    void save();
    // Stores the snapshot, under the active profile's id and name, into the active profile when
    // it differs from it; a snapshot with a number that is not finite is refused.
    void updateActive(DemoProfile snapshot);
    // Stores the snapshot into the profile being left and makes `id` active; none when `id` is
    // already active or names no profile.
    std::optional<DemoProfile> switchTo(const QUuid& id, const DemoProfile& snapshot);
    // Appends the profile under uniqueName of its name and makes it active; returns it as
    // stored. None when refused (a number that is not finite).
    std::optional<DemoProfile> add(DemoProfile profile);
    // A name no profile has, compared without regard to case: the name on one line and trimmed,
    // or "Profile N" for an empty one, followed by " 2", " 3"... when taken.
    QString uniqueName(const QString& name) const;
    // On one line and trimmed; an empty name or an unknown id changes nothing. Names need not be
    // unique.
    void rename(const QUuid& id, const QString& name);
    // Removes one profile, never the last; the first remaining one becomes active when the
    // removed one was. None when nothing was removed.
    std::optional<Removal> remove(const QUuid& id);

    static QSet<QString> userFiles(const DemoProfile& profile) { return profile.userFiles(); }
    // The files of every profile but the one with `id` (all profiles without one).
    QSet<QString> userFilesExcept(const std::optional<QUuid>& id) const;
    // After a removal: deletes from `mediaFolder` the files of `removed` that no profile and not
    // the live settings name. Returns the names it deleted; a file that cannot go is skipped.
    QStringList removeUnusedFiles(const DemoProfile& removed, const StageSettings& live,
                                  const QString& mediaFolder) const;

    // Makes the profile the live set-up: its settings, its first four scenes and its privacy list
    // (saved); returns its nine number slots for the caller to install. The scene store's and the
    // privacy list's notices go out once, after the whole apply.
    static PinSlots apply(const DemoProfile& profile, StageSettings& settings, SceneStore& scenes,
                          PrivacyList& privacy);

    // The status line once, when loading kept profiles aside that were not kept aside before.
    std::optional<QString> takeLoadProblem() { return std::exchange(loadProblem_, std::nullopt); }

Q_SIGNALS:
    void willChange();
    void changed();

private:
    void load(const std::function<DemoProfile()>& seed);
    qsizetype indexOf(const QUuid& id) const;

    std::shared_ptr<Defaults> defaults_;
    Writes writes_;
    QList<DemoProfile> profiles_;
    StoredNumbers numbers_;
    QUuid activeID_;
    std::optional<QString> loadProblem_;
    ChangeNotices notices_{[this] { Q_EMIT willChange(); }, [this] { Q_EMIT changed(); }};
};

} // namespace vx
