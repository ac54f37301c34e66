#include "ui/panel/PendingOperations.h"

#include "core/AppModel.h"

namespace vx::pending {

void startCountdown(AppModel& model, const QDateTime&, bool) {
    model.reportUnavailable(QStringLiteral("The countdown"));
}

void addCountdownMinute(AppModel& model) {
    model.reportUnavailable(QStringLiteral("The countdown"));
}

void saveScene(AppModel& model, const QString&) {
    model.reportUnavailable(QStringLiteral("Saving scenes"));
}

void restoreLastSetup(AppModel& model) {
    model.reportUnavailable(QStringLiteral("Restoring the last setup"));
}

QList<StageScene> savedScenes(const AppModel&) {
    return {};
}

QList<DemoProfile> demoProfiles(const AppModel&) {
    return {};
}

QString activeProfileName(const AppModel&) {
    return {};
}

} // namespace vx::pending
