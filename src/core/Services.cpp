#include "core/Services.h"

#include "controls/Theme.h"
#include "model/HotkeyCenter.h"
#include "telemetry/Telemetry.h"
#include "telemetry/TelemetryEndpoint.h"

#include <QCoreApplication>

namespace vx {

Services Services::make(const Platform& platform) {
    Services s;
    s.telemetry = std::make_shared<Telemetry>(
        platform, Telemetry::Config{.endpoint = QString::fromUtf8(kTelemetryEndpoint),
                                    .version = QCoreApplication::applicationVersion(),
                                    .build = QCoreApplication::applicationVersion()});
    s.hotkeys = std::make_shared<HotkeyCenter>(platform.hotkeys);
    s.theme = std::make_shared<Theme>(platform.clock, platform.reduceMotion, platform.colorScheme);
    s.measureWindowShape = [](const QImage& frame) {
        return WindowShape::measure(frame.width(), frame.height(), frame.constBits(), frame.bytesPerLine());
    };
    return s;
}

} // namespace vx
