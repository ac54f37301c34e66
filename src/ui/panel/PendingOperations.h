#pragma once
#include "scenes/DemoProfile.h"
#include "scenes/StageScene.h"

#include <QDateTime>
#include <QList>

namespace vx {

class AppModel;

// The model operations the transport row needs that the stage model does not offer yet. Each
// says so on the status line instead of pretending; each becomes a plain forwarding call once the
// model has it.
namespace pending {
void startCountdown(AppModel& model, const QDateTime& end, bool clearFirst);
void addCountdownMinute(AppModel& model);
void saveScene(AppModel& model, const QString& name);
void restoreLastSetup(AppModel& model);
// The saved scenes, in the store's order (none while the model keeps no scene store).
QList<StageScene> savedScenes(const AppModel& model);
// The demo profiles in the store's order and the active one's name (none while the model keeps no
// profile store).
QList<DemoProfile> demoProfiles(const AppModel& model);
QString activeProfileName(const AppModel& model);
} // namespace pending

} // namespace vx
