#include "core/CompanionWindows.h"

namespace vx {

bool isCornerWidget(const QRectF& window, const QRectF& other) {
    const double dx = window.left() - other.left();
    const double dy = window.top() - other.top();
    return window.width() <= 120 && window.height() <= 32 && dx >= -1 && dx <= 16 && dy >= -1 && dy <= 16;
}

std::optional<std::uint32_t> companionOf(const WindowInfo& entry, const QRectF& shared, qint64 pid) {
    if (pid == 0 || entry.ownerPid != pid || entry.alpha <= 0 || !entry.bounds || entry.number == 0)
        return std::nullopt;
    const QRectF& b = *entry.bounds;
    if (!(b.width() >= 8 && b.height() >= 8)) return std::nullopt;
    const QRectF overlap = b.intersected(shared);
    const double area = b.width() * b.height();
    if (overlap.width() * overlap.height() <= 0.6 * area) return std::nullopt;
    if (area >= 0.9 * shared.width() * shared.height()) return std::nullopt;
    if (isCornerWidget(b, shared)) return std::nullopt;
    return entry.number;
}

} // namespace vx
