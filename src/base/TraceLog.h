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
// Background failures the presenter need not see: plain lines beginning with the program's name.
void logLine(const QString& line);

// Collects trace and log lines while alive (tests).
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
