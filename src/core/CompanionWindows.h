#pragma once
#include "platform/WindowList.h"

#include <QRectF>
#include <cstdint>
#include <optional>

namespace vx {

// A small window at another window's top-left corner (at most 120 by 32 points, its corner within
// 1 point outside and 16 points inside the other's): a badge or button, never a window of its own.
bool isCornerWidget(const QRectF& window, const QRectF& other);

// The number of `entry` when it is a companion of the shared window (frame `shared`, process
// `pid`): a dialog, menu or panel of the same process lying mostly over the shared window and
// smaller than it. Entries with missing values never count.
std::optional<std::uint32_t> companionOf(const WindowInfo& entry, const QRectF& shared, qint64 pid);

} // namespace vx
