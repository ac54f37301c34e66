#include "platform/desktop/X11Permissions.h"

#include <QGuiApplication>

namespace vx {

bool X11Permissions::screenRecordingAllowed() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace vx
