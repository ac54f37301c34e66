#include "base/TraceLog.h"

#include <QDebug>
#include <QMutex>

namespace vx {

Q_LOGGING_CATEGORY(lcTrace, "app.velantrix.Velantrix.trace", QtInfoMsg)

namespace {
QMutex captureMutex;
LogCapture* activeCapture = nullptr;
} // namespace

void trace(const QString& line) {
    {
        QMutexLocker lock(&captureMutex);
        if (activeCapture) activeCapture->traces.append(line);
    }
    qCInfo(lcTrace).noquote() << line;
}

void logLine(const QString& line) {
    {
        QMutexLocker lock(&captureMutex);
        if (activeCapture) activeCapture->lines.append(line);
    }
    qWarning().noquote() << line;
}

LogCapture::LogCapture() {
    QMutexLocker lock(&captureMutex);
    activeCapture = this;
}

LogCapture::~LogCapture() {
    QMutexLocker lock(&captureMutex);
    if (activeCapture == this) activeCapture = nullptr;
}

} // namespace vx
