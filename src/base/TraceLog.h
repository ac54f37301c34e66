#pragma once
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <functional>

#include "base/AppId.h"

namespace vx {

Q_DECLARE_LOGGING_CATEGORY(lcTrace)

// The shell's launch, welcome and quit events (category "trace").
void trace(const QString& line);
// The steps of a switch, from the key to the stage window's paint, each with the monotonic time
// in milliseconds (category "trace.switch", off unless asked for). A step marked `afterFrame` is
// told only once after each new capture's first frame.
void traceSwitch(const char* step, bool afterFrame = false);

// Collects trace lines and the lines of every subsystem category while alive (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QStringList traces;
    QStringList lines;
};

} // namespace vx
