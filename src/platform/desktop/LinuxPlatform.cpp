#include "LinuxPlatform.h"

#include "DesktopReduceMotion.h"
#include "PortalColorScheme.h"

#include <QDir>
#include <QStandardPaths>

namespace vx {

Platform makeLinuxPlatform() {
    Platform p;
    p.clock = std::make_shared<SystemClock>();
    const QString config =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("velantrix");
    p.defaults = std::make_shared<FileDefaultsSuites>(config, kStandardSuite);
    p.paths = std::make_shared<SystemAppPaths>();
    p.colorScheme = std::make_shared<PortalColorScheme>(QDBusConnection::sessionBus());
    p.reduceMotion = std::make_shared<DesktopReduceMotion>();
    p.makeQueue = [](const QString& label) { return makeThreadQueue(label); };
    return p;
}

} // namespace vx
