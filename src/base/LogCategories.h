#pragma once
#include <QLoggingCategory>

namespace vx {

// One logging category per subsystem, named like the trace category ("app.velantrix.Velantrix.guard"),
// so one subsystem's log can be turned on alone:
//   QT_LOGGING_RULES="app.velantrix.Velantrix.guard.debug=true"
// Warnings and information are on by default, debug lines off.
Q_DECLARE_LOGGING_CATEGORY(lcCapture)   // screen capture and the capture engine
Q_DECLARE_LOGGING_CATEGORY(lcGuard)     // hidden applications, private sites, the veil
Q_DECLARE_LOGGING_CATEGORY(lcCaptions)  // live captions and transcripts
Q_DECLARE_LOGGING_CATEGORY(lcRecording) // recording the stage, takes
Q_DECLARE_LOGGING_CATEGORY(lcMedia)     // sound and video services
Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // stored settings and lists
Q_DECLARE_LOGGING_CATEGORY(lcCamera)    // the camera and its analysis
Q_DECLARE_LOGGING_CATEGORY(lcIdle)      // the idle screen, its video and hold music
Q_DECLARE_LOGGING_CATEGORY(lcShell)     // launch, single instance, quit, updates
Q_DECLARE_LOGGING_CATEGORY(lcKeys)      // hot keys, the key tap and key names
Q_DECLARE_LOGGING_CATEGORY(lcPointer)   // the pointer monitor and pointer effects
Q_DECLARE_LOGGING_CATEGORY(lcMeeting)   // the meeting watcher and the microphone in use
Q_DECLARE_LOGGING_CATEGORY(lcScenes)    // scenes and demo profiles
Q_DECLARE_LOGGING_CATEGORY(lcTelemetry) // usage reports and crash notes
Q_DECLARE_LOGGING_CATEGORY(lcStage)     // the stage window, its view and preview
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // windows, controls and their resources
Q_DECLARE_LOGGING_CATEGORY(lcTasks)     // background tasks that failed

} // namespace vx
