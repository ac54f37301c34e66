#pragma once
// Wording the stage model's files share for the status line and the private badge.
#include "platform/ScreenCapture.h"

#include <QString>
#include <exception>

namespace vx {

// Names for an application that has none.
inline QString orThat(const QString& name) {
    return name.isEmpty() ? QStringLiteral("That app") : name;
}
inline QString orThis(const QString& name) {
    return name.isEmpty() ? QStringLiteral("This app") : name;
}

// What went wrong, in the capture service's words where it gave them.
inline QString failureText(const std::exception& e) {
    if (const auto* c = dynamic_cast<const CaptureError*>(&e)) return c->description();
    return QString::fromUtf8(e.what());
}

} // namespace vx
