#include "privacy/PrivateBadge.h"

#include "base/TraceLog.h"

namespace vx {

void PrivateBadge::show(const QRectF& rect, std::uint32_t windowID, const QString& text) {
    ++number;
    lastShown = Shown{rect, windowID, text};
    visible = true;
    logLine(QStringLiteral("Velantrix: private badge over window %1: %2").arg(windowID).arg(text));
}

} // namespace vx
