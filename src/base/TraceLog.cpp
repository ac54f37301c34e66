#include "base/TraceLog.h"

#include <QDebug>
#include <chrono>
#include <QMutex>
#include <cstring>

namespace vx {

Q_LOGGING_CATEGORY(lcTrace, "app.velantrix.Velantrix.trace", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSwitchTrace, "app.velantrix.Velantrix.trace.switch", QtWarningMsg)

namespace {
QMutex captureMutex;
LogCapture* activeCapture = nullptr;
QtMessageHandler earlierHandler = nullptr;

// A subsystem's log line (a category of this program's other than the traces) is kept by the
// active capture, then printed as before. Any thread.
void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    static const QByteArray prefix = "app.velantrix.Velantrix.";
    const QByteArray category(context.category ? context.category : "");
    if (category.startsWith(prefix) && !category.startsWith(prefix + "trace")) {
        QMutexLocker lock(&captureMutex);
        if (activeCapture) activeCapture->lines.append(message);
    }
    if (earlierHandler) earlierHandler(type, context, message);
}
} // namespace

void trace(const QString& line) {
    {
        QMutexLocker lock(&captureMutex);
        if (activeCapture) activeCapture->traces.append(line);
    }
    qCInfo(lcTrace).noquote() << line;
}

void traceSwitch(const char* step, bool afterFrame) {
    if (!lcSwitchTrace().isInfoEnabled()) return;
    // Main thread only: each capture's first frame lets the next composition and paint be told.
    static int frames = 0, composed = 0, painted = 0;
    if (std::strcmp(step, "frame 1") == 0) ++frames;
    if (afterFrame) {
        int& told = std::strcmp(step, "painted") == 0 ? painted : composed;
        if (told == frames) return;
        told = frames;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    qCInfo(lcSwitchTrace).noquote() << step
                                    << QString::number(std::chrono::duration<double, std::milli>(now).count(),
                                                       'f', 1);
}

LogCapture::LogCapture() {
    QMutexLocker lock(&captureMutex);
    if (!activeCapture) earlierHandler = qInstallMessageHandler(captureHandler);
    activeCapture = this;
}

LogCapture::~LogCapture() {
    QMutexLocker lock(&captureMutex);
    if (activeCapture != this) return;
    activeCapture = nullptr;
    qInstallMessageHandler(earlierHandler);
}

} // namespace vx
