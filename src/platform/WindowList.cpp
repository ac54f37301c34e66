#include "platform/WindowList.h"

namespace vx {

bool WindowList::isCandidate(const WindowInfo& entry, qint64 pid, double minWidth, double minHeight) {
    return entry.ownerPid == pid && entry.layer == WindowLayer::Normal && entry.bounds &&
           entry.bounds->width() > minWidth && entry.bounds->height() > minHeight;
}

std::optional<std::uint32_t> WindowList::frontWindow(qint64 pid, double minWidth, double minHeight) {
    for (const WindowInfo& entry : onScreenWindows()) {
        if (entry.number != 0 && isCandidate(entry, pid, minWidth, minHeight)) return entry.number;
    }
    return std::nullopt;
}

} // namespace vx
