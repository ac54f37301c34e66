#include "platform/ScreenCapture.h"

namespace vx {

QRectF outputRect(const QSizeF& source, const QSizeF& output, bool scalesToFit) {
    if (!scalesToFit || source.isEmpty()) return QRectF(QPointF(0, 0), output);
    const QSizeF fitted = source.scaled(output, Qt::KeepAspectRatio);
    return QRectF(QPointF((output.width() - fitted.width()) / 2, (output.height() - fitted.height()) / 2),
                  fitted);
}

QString describe(const ContentFilter& filter) {
    switch (filter.kind()) {
    case ContentFilter::Kind::Window:
        return QStringLiteral("window 0x%1").arg(filter.capturedWindow().windowID, 0, 16);
    case ContentFilter::Kind::DisplayExcludingApplications:
        return QStringLiteral("display %1 without %2 apps")
            .arg(filter.capturedDisplay().displayID)
            .arg(filter.excludedApplications().size());
    case ContentFilter::Kind::DisplayIncludingWindows:
        return QStringLiteral("display %1 with %2 windows")
            .arg(filter.capturedDisplay().displayID)
            .arg(filter.includedWindows().size());
    }
    return {};
}

} // namespace vx
