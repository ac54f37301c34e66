#include "base/LogCategories.h"

namespace vx {

#define VX_CATEGORY(name, id) Q_LOGGING_CATEGORY(name, "app.velantrix.Velantrix." id, QtInfoMsg)
VX_CATEGORY(lcCapture, "capture")
VX_CATEGORY(lcGuard, "guard")
VX_CATEGORY(lcCaptions, "captions")
VX_CATEGORY(lcRecording, "recording")
VX_CATEGORY(lcMedia, "media")
VX_CATEGORY(lcSettings, "settings")
VX_CATEGORY(lcCamera, "camera")
VX_CATEGORY(lcIdle, "idle")
VX_CATEGORY(lcShell, "shell")
VX_CATEGORY(lcKeys, "keys")
VX_CATEGORY(lcPointer, "pointer")
VX_CATEGORY(lcMeeting, "meeting")
VX_CATEGORY(lcScenes, "scenes")
VX_CATEGORY(lcTelemetry, "telemetry")
VX_CATEGORY(lcStage, "stage")
VX_CATEGORY(lcUi, "ui")
VX_CATEGORY(lcTasks, "tasks")
#undef VX_CATEGORY

} // namespace vx
