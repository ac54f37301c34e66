#include "SimPlatform.h"

#include <QDir>

namespace vx {

SimPlatform::SimPlatform()
    : clock(std::make_shared<SteppedClock>()), defaults(std::make_shared<MemoryDefaultsSuites>(kStandardSuite)),
      folder(std::make_unique<QTemporaryDir>()) {
    QDir(folder->path()).mkpath("media");
    QDir(folder->path()).mkpath("resources");
    paths = std::make_shared<FixedAppPaths>(mediaFolder(), resourceFolder());
}

QString SimPlatform::mediaFolder() const { return QDir(folder->path()).filePath("media"); }
QString SimPlatform::resourceFolder() const { return QDir(folder->path()).filePath("resources"); }

Platform SimPlatform::platform() const {
    Platform p;
    p.clock = clock;
    p.defaults = defaults;
    p.paths = paths;
    p.reduceMotion = reduceMotion;
    p.makeQueue = [](const QString& label) -> std::unique_ptr<SerialQueue> {
        return std::make_unique<ManualQueue>(label);
    };
    return p;
}

} // namespace vx
