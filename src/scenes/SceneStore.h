#pragma once
#include "scenes/ChangeNotices.h"
#include "scenes/StageScene.h"
#include "scenes/StoredNumbers.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <memory>
#include <optional>

namespace vx {

class Defaults;

// The presenter's saved scenes (at most four, ids distinct), kept as JSON data under "scenes" in
// the application defaults. Main thread only. Every edit saves at once; each whole operation is
// announced once: `willChange` before, `changed` after.
//
// A stored scene that cannot be read, and any scene stored beyond the fourth place, is kept aside
// under "scenes.unreadable" (never overwritten); the readable ones load. Each scene answers to the
// number of its stored place (the shortcut "Scene 2", its row's badge), so one that cannot be read
// moves no other scene to its number. Adding, removing, moving or replacing scenes numbers them by
// their place in the list again; an update keeps the numbers.
class SceneStore : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxScenes = 4;

    // Reads "scenes"; writes only to keep aside what it could not load.
    explicit SceneStore(std::shared_ptr<Defaults> defaults, QObject* parent = nullptr);

    static QString key() { return QStringLiteral("scenes"); }

    const QList<StageScene>& scenes() const { return scenes_; }
    // The scene with that id.
    std::optional<StageScene> scene(const QUuid& id) const;
    // The number (1 to 4) the scene at that position of the list answers to.
    int number(qsizetype position) const { return numbers_.number(position); }
    // The scene that answers to that number, when there is one.
    std::optional<StageScene> numbered(int number) const;

    // Writes the whole list.
    void save();
    // Appends unless four scenes exist.
    void add(const StageScene& scene);
    // Replaces the scene with the same id; nothing when it is gone.
    void update(const StageScene& scene);
    // The first four scenes become the list; any more are kept aside, and said once.
    void setAll(QList<StageScene> scenes);
    // Removes every scene with that id, then saves (also when none had it).
    void remove(const QUuid& id);
    // Swaps the scene with its neighbour (-1 up, +1 down); nothing at either end.
    void move(const StageScene& scene, int offset);
    // A scene with a number that is not finite is refused by add and update and left out by setAll.

    // Pushes the scene's look into the settings, one setter after another. Never touches the
    // transition, the source, the name or the notes; a text that names no case keeps that setting.
    static void apply(const StageScene& scene, StageSettings& settings);

    // The status line once, when loading or setAll kept scenes aside that were not kept aside
    // before.
    std::optional<QString> takeLoadProblem() { return std::exchange(loadProblem_, std::nullopt); }

    // Holds the change notices until the returned operation ends (a profile being applied).
    [[nodiscard]] ChangeNotices::Operation holdNotices() { return notices_.operation(); }

Q_SIGNALS:
    void willChange();
    void changed();

private:
    void load();
    // Keeps what could not be taken under "scenes.unreadable": scenes that could not be read and
    // readable ones past the fourth, each said in its own words when it is new.
    void keepAside(const QVariantList& unreadable, const QVariantList& beyond);
    qsizetype indexOf(const QUuid& id) const;

    std::shared_ptr<Defaults> defaults_;
    QList<StageScene> scenes_;
    StoredNumbers numbers_;
    std::optional<QString> loadProblem_;
    ChangeNotices notices_{[this] { Q_EMIT willChange(); }, [this] { Q_EMIT changed(); }};
};

} // namespace vx
